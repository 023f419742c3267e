#!/usr/bin/env python3
"""Records the sizes of the built drivers of each preset built (linux, win32,
win64) as JSON, for tools/bench_table.py's table of sizes in
docs/performance.md; tools/bench.sh runs it after its builds:
  tools/record_sizes.py OUTPUT.json"""
import datetime
import json
import os
import subprocess
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# What each row is, and where each preset builds it.
FILES = [
    ("fictif", {"linux": "bin/libfictif.so", "win32": "bin/fictif.dll", "win64": "bin/fictif.dll"}),
    ("rc_circuit", {"linux": "bin/librc_circuit.so", "win32": "bin/rc_circuit.dll", "win64": "bin/rc_circuit.dll"}),
    ("fictif_lua", {"linux": "bin/libfictif_lua.so", "win32": "bin/fictif_lua.dll", "win64": "bin/fictif_lua.dll"}),
    ("fictif_modbus", {"linux": "bin/libfictif_modbus.so", "win32": "bin/fictif_modbus.dll",
                       "win64": "bin/fictif_modbus.dll"}),
    ("instrument", {"linux": "tests/kit/liblinked.so", "win32": "tests/kit/linked.dll",
                    "win64": "tests/kit/linked.dll"}),
]
COMPILERS = {"linux": "g++", "win32": "i686-w64-mingw32-g++", "win64": "x86_64-w64-mingw32-g++"}


def compiler(preset):
    """The first line of the preset's compiler's --version, or "unknown"."""
    try:
        done = subprocess.run([COMPILERS[preset], "--version"], capture_output=True, text=True)
        return done.stdout.splitlines()[0] if done.returncode == 0 and done.stdout else "unknown"
    except OSError:
        return "unknown"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sizes, compilers = [], {}
    for preset in ("linux", "win32", "win64"):
        build = os.path.join(root, "build", preset)
        if not os.path.isdir(build):
            continue
        for name, where in FILES:
            path = os.path.join(build, where[preset])
            if os.path.exists(path):
                sizes.append({"file": name, "target": preset, "bytes": os.path.getsize(path)})
                compilers[preset] = compiler(preset)
    if not sizes:
        sys.exit("record_sizes.py: no preset is built in build/")
    data = {"date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
            "compilers": compilers, "sizes": sizes}
    with open(sys.argv[1], "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")
    print(f"wrote {os.path.relpath(sys.argv[1])}")


if __name__ == "__main__":
    main()
