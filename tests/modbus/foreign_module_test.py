#!/usr/bin/python3
"""A settings file written as a technician would, from a module's manual
(foreign_module.ini: a BOM, CRLF, tabs, upper-case words, sections out of
order, 30001/40001 numbers in its comments), on Debian's pymodbus holding
the registers that manual describes: the driver reads and writes the
values the manual says.

    foreign_module_test.py --work DIR --driver DRIVER --ctypes      Python's ctypes, as a host (Linux)
    foreign_module_test.py --work DIR --driver DRIVER PROBE...      fictif-probe call (Windows, under Wine)"""

import argparse
import ctypes
import math
import os
import sys

import modbus_peers as peers

# The module as its manual gives it: each register pair with the value it
# holds, in the word order the manual states.
REGISTERS = {
    # 30001-30002: voltage 230.5 V, float32 low word first (0x43668000).
    # 30003-30004: current 12.25 A, float32 high word first (0x41440000).
    # 30011: temperature -12.3 degrees, int16 in tenths (-123).
    "input": {0: 0x8000, 1: 0x4366, 2: 0x4144, 3: 0x0000, 10: 0xFF85},
    # 40101-40102: energy 123456.78 kWh, uint32 in hundredths, low word
    # first (12345678 = 0x00BC614E).
    "holding": {100: 0x614E, 101: 0x00BC},
    "discrete": {1: 1},
}
# (operation, channel, the value expected)
READINGS = [
    ("ead", 0, 230.5), ("ead", 1, 12.25), ("ead", 2, 123456.78), ("ead", 3, -12.3),
    ("ea", 0, 231), ("ea", 1, 12), ("ea", 2, 12345678), ("ea", 3, -123), ("eb", 0, 1), ("rsb", 0, 0),
]
NAMES = [("nea", 0, "Tension L1 (V)"), ("nead", 2, "Énergie active (kWh)"), ("nea", 3, "Température interne (°C)"),
         ("nsa", 0, "Seuil d'alarme (°C)"), ("neb", 0, "Porte armoire"), ("nsb", 0, "Délestage"),
         ("titre", None, "Compteur PM-3 (salle B12)")]
# The alarm threshold: 25 degrees is (25 - -20) / 0.5 = 90 in register 40201.
WRITES = [("sad", 0, 25.0, 25.0), ("sb", 0, 1, 1)]
AFTER_WRITES = [("rsad", 0, 25.0), ("rsa", 0, 90), ("rsb", 0, 1)]
SERVER_WRITES = ["write holding 200 [90]", "write coil 0 [1]"]


class CtypesHost:
    """The driver through ctypes, as examples/python/fictif.py declares it."""

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)

    def call(self, op, channel, value=None):
        f = getattr(self.lib, "std" + op)
        doubles = op in ("ead", "sad", "rsad")
        f.restype = ctypes.c_char_p if op.startswith("n") or op == "titre" else ctypes.c_double if doubles else ctypes.c_int
        args = [] if channel is None else [ctypes.c_int(channel)]
        if value is not None:
            args.append(ctypes.c_double(value) if doubles else ctypes.c_int(value))
        result = f(*args)
        return result.decode("cp1252") if isinstance(result, bytes) else result


class ProbeHost:
    """The driver through fictif-probe call: every call in one run."""

    def __init__(self, probe, path):
        self.probe, self.path = probe, path

    def calls(self, calls):
        words = [("std" + op,) + tuple(a for a in (ch, v) if a is not None) for op, ch, v in calls]
        shown = peers.probe_call(self.probe, self.path, words)
        return [peers.unquoted(s) if s.startswith('"') else float(s) for s in shown]


def agree(got, expected):
    if isinstance(expected, str):
        return got == expected
    return math.isclose(float(got), expected, rel_tol=1e-9, abs_tol=1e-9)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--ctypes", action="store_true")
    parser.add_argument("probe", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    with open(os.path.join(peers.HERE, "foreign_module.ini"), encoding="utf-8", newline="") as f:
        text = f.read()

    failures = []
    with peers.pymodbus_server(args.work, REGISTERS) as server:
        library = peers.driver_folder(args.work, args.driver, "pm3", text.replace("@PORT@", str(server.port)))
        plan = [(op, ch, None, want) for op, ch, want in READINGS + NAMES]
        plan += [(op, ch, value, want) for op, ch, value, want in WRITES]
        plan += [(op, ch, None, want) for op, ch, want in AFTER_WRITES]
        if args.ctypes:
            host = CtypesHost(library)
            got = [host.call(op, ch, value) for op, ch, value, _ in plan]
        else:
            got = ProbeHost(args.probe, library).calls([(op, ch, value) for op, ch, value, _ in plan])
        for (op, ch, value, want), result in zip(plan, got):
            if not agree(result, want):
                failures.append(f"std{op}({ch}{'' if value is None else f', {value}'}) gives {result!r}, expected {want!r}")
        writes = [line for line in server.log_lines() if line.startswith("write")]
        if writes != SERVER_WRITES:
            failures.append(f"the server saw {writes}, expected {SERVER_WRITES}")
    for f in failures:
        print(f"FAIL: {f}", file=sys.stderr)
    if failures:
        return 1
    print(f"{len(plan)} calls through {'ctypes' if args.ctypes else 'the probe'} give what the manual says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
