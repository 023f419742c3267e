#!/usr/bin/env python3
"""Adapts a driver generated with --link to other_instrument.py as its
writer would: by its device file's command table alone. Fails if the
table is not where the template puts it, and checks that nothing else in
the device file changed. Then puts other_instrument.py in the place of
the project's instrument.py.

  adapt_command_table.py PROJECT_DIR"""
import re
import shutil
import sys
from pathlib import Path

# The other instrument's words for each command of the table.
TABLE = {
    "read_volts": "READ:CH{channel1}?",
    "read_counts": "READ:CH{channel1}:RAW?",
    "read_back_volts": "OUT{channel1}:LEVEL?",
    "read_back_counts": "OUT{channel1}:CODE?",
    "read_binary": "INP{channel1}?",
    "read_relay": "SW{channel1}?",
    "set_volts": "OUT{channel1}:LEVEL {value}",
    "set_counts": "OUT{channel1}:CODE {value}",
    "close_relay": "SW{channel1} ON",
    "open_relay": "SW{channel1} OFF",
    "confirm": ";SYNC?",
    "confirmed": "DONE",
}


def main(project):
    device = Path(project) / "device.h"
    text = device.read_text(encoding="utf-8")
    block = re.search(r"namespace commands \{\n(.*?)\n\}  // namespace commands", text, re.DOTALL)
    if not block:
        print(f"{device}: no command table (namespace commands)", file=sys.stderr)
        return 1
    seen = set()

    def replaced(match):
        seen.add(match[1])
        return f'{match[0][:match.start(2) - match.start(0)]}"{TABLE[match[1]]}"'
    table = re.sub(r"inline constexpr std::string_view (\w+) = (\"[^\"]*\")", replaced, block[1])
    if seen != set(TABLE):
        print(f"{device}: the table names {sorted(seen)}, not {sorted(TABLE)}", file=sys.stderr)
        return 1
    adapted = text[:block.start(1)] + table + text[block.end(1):]
    if adapted[:block.start(1)] != text[:block.start(1)] or adapted[block.start(1) + len(table):] != text[block.end(1):]:
        return 1
    device.write_text(adapted, encoding="utf-8")
    shutil.copy(Path(__file__).with_name("other_instrument.py"), Path(project) / "instrument.py")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
