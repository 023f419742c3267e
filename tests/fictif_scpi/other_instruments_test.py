#!/usr/bin/python3
"""The text-protocol driver, renamed, with only an ini file beside it,
against instruments no test of its own wrote the commands of: the
simulator the driver generator writes for a C++ project
(tools/new-driver/templates/link/instrument.py.in, its default commands),
with the folder and ini that `fictif-new-driver --link tcp --ini` writes
(its port changed to the simulator's), and the quirky instrument, through
the probe's check or through ctypes:

    other_instruments_test.py --work DIR --driver DRIVER --generator FILE (--ctypes | PROBE...)

PROBE is the probe's command (under Wine for a Windows driver); with
--ctypes the test loads the driver into Python, as a Python host does,
resolves each export by name and calls it."""

import argparse
import ctypes
import os
import shutil
import socket
import subprocess
import sys
import time

from example_ini import ini_text

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = ["check", "--exercise-outputs", "--output-range", "-5,5", "--slow", "1000"]
# The generator's default project: 3 analog inputs, 1 output, 2 binary
# inputs, 4 relays; its commands as its device.h's table has them.
GENERATED_COUNTS = {"ANALOG_INPUT_COUNT": 3, "ANALOG_OUTPUT_COUNT": 1, "BINARY_INPUT_COUNT": 2, "RELAY_COUNT": 4}
failures = []


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, process):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and process.poll() is None:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    sys.exit(f"the instrument on port {port} did not start")


def driver_copy(folder, driver, name, ini):
    os.makedirs(folder, exist_ok=True)
    renamed = f"{name}.dll" if driver.endswith(".dll") else f"lib{name}.so"
    shutil.copy(driver, os.path.join(folder, renamed))
    with open(os.path.join(folder, f"{name}.ini"), "w", encoding="utf-8") as f:
        f.write(ini)
    return os.path.join(folder, renamed)


def probe_check(probe, library, what):
    result = subprocess.run(probe + CHECK + [library], capture_output=True, text=True, errors="replace", timeout=600)
    if result.returncode != 0 or "conforms: every finding holds" not in result.stdout:
        failures.append(f"{what}: the check does not pass:\n{result.stdout}{result.stderr}")
    else:
        print(f"{what}: conforms")


class CtypesHost:
    """The driver as a Python host loads it: each export resolved by name."""

    def __init__(self, library):
        self.library = ctypes.CDLL(library)

    def function(self, name, result, *arguments):
        f = getattr(self.library, name)
        f.restype, f.argtypes = result, list(arguments)
        return f

    def ead(self, channel):
        return self.function("stdead", ctypes.c_double, ctypes.c_int)(channel)

    def ea(self, channel):
        return self.function("stdea", ctypes.c_int, ctypes.c_int)(channel)

    def sad(self, channel, value):
        return self.function("stdsad", ctypes.c_double, ctypes.c_int, ctypes.c_double)(channel, value)

    def rsad(self, channel):
        return self.function("stdrsad", ctypes.c_double, ctypes.c_int)(channel)

    def eb(self, channel):
        return self.function("stdeb", ctypes.c_int, ctypes.c_int)(channel)

    def sb(self, channel, value):
        return self.function("stdsb", ctypes.c_int, ctypes.c_int, ctypes.c_int)(channel, value)

    def rsb(self, channel):
        return self.function("stdrsb", ctypes.c_int, ctypes.c_int)(channel)

    def text(self, name, *arguments):
        types = [ctypes.c_int] * len(arguments)
        return self.function(name, ctypes.c_char_p, *types)(*arguments).decode("cp1252")


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: {got!r}, expected {wanted!r}")


def ctypes_generated(library):
    host = CtypesHost(library)
    expect("generated: the title", host.text("stdtitre"), "instrument du générateur")
    expect("generated: analog input 1 (+1.25000000E+00)", host.ead(1), 1.25)
    expect("generated: its raw counts", host.ea(1), 100)
    expect("generated: a set confirmed by *OPC?", host.sad(0, 2.5), 2.5)
    expect("generated: its read-back", host.rsad(0), 2.5)
    expect("generated: binary input 1", host.eb(1), 1)
    expect("generated: relay 3 closed", host.sb(3, 1), 1)
    expect("generated: its read-back", host.rsb(3), 1)
    expect("generated: relay 3 opened", host.sb(3, 0), 0)


def ctypes_quirky(library):
    host = CtypesHost(library)
    expect("quirky: the name of analog input 2", host.text("stdnea", 2), "courant (A)")
    expect("quirky: a reading with its unit", host.ead(0), 2.5)
    expect("quirky: a set without an answer", host.sad(0, -1.5), -1.5)
    expect("quirky: a refused write answers the old value", host.sad(0, 6), -1.5)
    expect("quirky: a binary input answering HIGH", host.eb(0), 1)
    expect("quirky: a relay switched on", host.sb(1, 1), 1)
    expect("quirky: its read-back, ON", host.rsb(1), 1)
    answers = [host.ead(n % 2) for n in range(200)]
    expect("quirky: 200 reads across the watchdog", [a for a in answers if a not in (2.5, 3.5)], [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--ctypes", action="store_true")
    parser.add_argument("probe", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if os.path.exists(args.work):
        shutil.rmtree(args.work)
    os.makedirs(args.work)

    # The generator's simulator, as a generated C++ project has it: it
    # speaks the commands of the device.h beside it.
    options = [f"--{k.lower().replace('_count', 's').replace('_', '-')}={v}" for k, v in GENERATED_COUNTS.items()]
    project = os.path.join(args.work, "project")
    subprocess.run([sys.executable, args.generator, "gen", project, "--link", "tcp"] + options, check=True,
                   stdout=subprocess.DEVNULL)
    simulator = os.path.join(project, "instrument.py")
    port = free_port()
    generated = subprocess.Popen([sys.executable, simulator, "serve", "--port", str(port)],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    quirky_state = os.path.join(args.work, "quirky")
    quirky = [sys.executable, os.path.join(HERE, "quirky_instrument.py")]
    try:
        wait_listening(port, generated)
        subprocess.run(quirky + ["start", "--state", quirky_state], check=True, stdin=subprocess.DEVNULL)
        with open(os.path.join(quirky_state, "port"), encoding="utf-8") as f:
            quirky_port = int(f.read())
        # The generator's folder for the same counts, its ini pointed at the simulator.
        folder = os.path.join(args.work, "gen")
        subprocess.run([sys.executable, args.generator, "gen", folder, "--link", "tcp", "--ini", "--driver", args.driver]
                       + options, check=True)
        ini_path = os.path.join(folder, "gen.ini")
        with open(ini_path, encoding="utf-8") as f:
            ini = f.read()
        with open(ini_path, "w", encoding="utf-8") as f:
            f.write(ini.replace("port = 5025\n", f"port = {port}\n").replace("title = gen ", "title = instrument du générateur "))
        gen = os.path.join(folder, "gen.dll" if args.driver.endswith(".dll") else "libgen.so")
        qi2 = driver_copy(os.path.join(args.work, "qi2"), args.driver, "qi2", ini_text(port=quirky_port))
        if args.ctypes:
            ctypes_generated(gen)
            ctypes_quirky(qi2)
        else:
            probe_check(args.probe, gen, "the generator's instrument")
            probe_check(args.probe, qi2, "the quirky instrument")
    finally:
        generated.terminate()
        subprocess.run(quirky + ["stop", "--state", quirky_state])
    for f in failures:
        print("FAIL", f)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
