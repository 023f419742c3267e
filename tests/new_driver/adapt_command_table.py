#!/usr/bin/env python3
"""Adapts a driver generated with --link to another instrument as its
writer would: by its device file's command table alone. Fails if the
table is not where the template puts it, and checks that nothing else in
the device file changed.

  adapt_command_table.py PROJECT_DIR own    other words for the project's own
                                            instrument.py, which reads the table
  adapt_command_table.py PROJECT_DIR other  other_instrument.py's words; it
                                            takes the place of instrument.py"""
import re
import shutil
import sys
from pathlib import Path

# Other words for each command of the table: channels counted from 1,
# commands twice on a line, sets that answer nothing (read back instead),
# no raw counts (volts in steps of the resolution), states as words.
OWN = {
    "read_volts": "CH{channel1}:V?",
    "read_counts": "",
    "read_back_volts": "AO{channel1}?",
    "read_back_counts": "",
    "read_binary": "DI{channel1}:STATE?",
    "read_relay": "RLY{channel1}?",
    "set_volts": "AO{channel1} {value};AO{channel1} {value}",
    "set_counts": "",
    "close_relay": "RLY{channel1} CLOSE",
    "open_relay": "RLY{channel1} OPEN",
    "confirm": "",
    "confirmed": "",
    "on_words": "CLOSED, HIGH",
    "off_words": "OPENED, LOW",
}
# other_instrument.py's words.
OTHER = {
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
    "on_words": "1",
    "off_words": "0",
}
TABLES = {"own": OWN, "other": OTHER}


def main(project, which):
    table_words = TABLES[which]
    device = Path(project) / "device.h"
    text = device.read_text(encoding="utf-8")
    block = re.search(r"namespace commands \{\n(.*?)\n\}  // namespace commands", text, re.DOTALL)
    if not block:
        print(f"{device}: no command table (namespace commands)", file=sys.stderr)
        return 1
    seen = set()

    def replaced(match):
        seen.add(match[1])
        return f'{match[0][:match.start(2) - match.start(0)]}"{table_words[match[1]]}"'
    table = re.sub(r"inline constexpr std::string_view (\w+) = (\"[^\"]*\")", replaced, block[1])
    if which == "own":  # 10 mV steps
        table, changed = re.subn(r"double resolution = [^;]+;", "double resolution = 0.01;", table)
        if changed != 1:
            print(f"{device}: the table has no resolution", file=sys.stderr)
            return 1
    if seen != set(table_words):
        print(f"{device}: the table names {sorted(seen)}, not {sorted(table_words)}", file=sys.stderr)
        return 1
    device.write_text(text[:block.start(1)] + table + text[block.end(1):], encoding="utf-8")
    if which == "other":
        shutil.copy(Path(__file__).with_name("other_instrument.py"), Path(project) / "instrument.py")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
