#!/usr/bin/python3
"""The text-protocol driver, renamed qi2, with only qi2.ini beside it,
against the quirky instrument (quirky_instrument.py), through a host that
keeps it loaded (line_host):

    quirky_instrument_test.py [--serial] --work DIR --driver DRIVER HOST...

HOST is line_host's command (under Wine for a Windows driver). What it
shows:
- no connection before a reading; readings with units, scaled; words;
- a set without an answer confirmed by its read-back: a write the
  instrument refuses answers the old value, one beyond max is not sent;
- 200 reads in a row across the instrument's watchdog all answer, with
  the driver reconnecting ahead of it and without (the one retry);
- the instrument stopped, hanging, sending garbage: no answer, the calls
  after held off at once, the detail naming the port and the reason, and
  the same process answering again once the instrument is back; the trace
  holds the garbage's bytes escaped, and stays UTF-8.
With --serial, over a pseudo-terminal pair: the readings, sets and words."""

import argparse
import os
import shutil
import subprocess
import sys
import time

from example_ini import ini_text

HERE = os.path.dirname(os.path.abspath(__file__))
HOLD_OFF_MS = 1000
failures = []


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: {got!r}, expected {wanted!r}")


class Host:
    """line_host, one call per line, with a bound on each answer."""

    def __init__(self, command, library):
        self.process = subprocess.Popen(command + [library], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=sys.stderr, text=True, encoding="latin-1", bufsize=1)
        if self.read_line(60) != "ready":
            sys.exit("line_host did not start")

    def read_line(self, timeout):
        import selectors
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        if not selector.select(timeout):
            self.process.kill()
            sys.exit(f"no answer from the host within {timeout} s: the driver froze it")
        return self.process.stdout.readline().strip()

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.read_line(60)

    def call(self, line):
        """The answer and the call's duration in ms."""
        answer = self.command(line).rsplit(" ", 1)
        if len(answer) != 2:
            sys.exit(f"{line}: the host answered {answer}")
        return answer[0], int(answer[1]) / 1000

    def answer(self, line):
        return self.call(line)[0]

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


class Instrument:
    def __init__(self, state, serial):
        self.state, self.serial = state, serial

    def start(self, mode="up"):
        command = [sys.executable, os.path.join(HERE, "quirky_instrument.py"), "start", "--state", self.state,
                   "--mode", mode]
        if self.serial:
            command.append("--serial")
        subprocess.run(command, check=True, stdin=subprocess.DEVNULL)

    def stop(self):
        subprocess.run([sys.executable, os.path.join(HERE, "quirky_instrument.py"), "stop", "--state", self.state],
                       check=True)

    def commands(self):
        log = os.path.join(self.state, "commands.log")
        if not os.path.exists(log):
            return []
        with open(log, encoding="utf-8") as f:
            return f.read().splitlines()

    def port(self):
        with open(os.path.join(self.state, "port"), encoding="utf-8") as f:
            return int(f.read())


def driver_copy(folder, driver, name):
    """The driver renamed `name`, in `folder`; its path."""
    base = os.path.basename(driver)
    renamed = (f"{name}.dll" if base.endswith(".dll") else f"lib{name}.so")
    shutil.copy(driver, os.path.join(folder, renamed))
    return os.path.join(folder, renamed)


def readings_and_sets(host, instrument):
    expect("the name of analog input 0", host.answer("stdnea 0"), '"tension CH1 (V)"')
    expect("commands before any reading", instrument.commands(), [])
    expect("a reading with a unit", host.answer("stdead 0"), "2.5")
    expect("channel 2's reading", host.answer("stdead 1"), "3.5")
    expect("a reading in mA, scaled", host.answer("stdead 2"), "%.17g" % (12.5 * 0.001))  # as the host prints it
    expect("its int flavour, in steps of its resolution", host.answer("stdea 2"), "125")
    expect("the int flavour of 2.5 V", host.answer("stdea 0"), "2500")
    expect("a binary input answering HIGH", host.answer("stdeb 0"), "1")
    expect("a binary input answering LOW", host.answer("stdeb 1"), "0")
    expect("a set without an answer", host.answer("stdsad 0 2.5"), "2.5")
    expect("its read-back", host.answer("stdrsad 0"), "2.5")
    expect("a write the instrument refuses: the old value", host.answer("stdsad 0 7"), "2.5")
    expect("a write beyond max", host.answer("stdsad 0 20"), "-777")
    if any("20" in c for c in instrument.commands() if c.startswith("VOUT 1,")):
        failures.append("a write beyond max reached the instrument")
    expect("a set of a value with many digits", host.answer("stdsad 0 0.1"), "0.10000000000000001")
    if "VOUT 1,0.1" not in instrument.commands():
        failures.append(f"0.1 was not sent as its shortest text: {instrument.commands()[-6:]}")
    expect("the int flavour's set, in steps", host.answer("stdsa 0 -1250"), "-1250")
    expect("its read-back", host.answer("stdrsad 0"), "-1.25")
    expect("a relay switched on", host.answer("stdsb 0 1"), "1")
    expect("its read-back, ON", host.answer("stdrsb 0"), "1")
    if "RLY 1,ON" not in instrument.commands():
        failures.append("the relay's {state} was not its first word")
    expect("a relay switched off", host.answer("stdsb 0 0"), "0")
    expect("its read-back, OFF", host.answer("stdrsb 0"), "0")


def watchdog(host, instrument, per_connection):
    answers = [host.answer(f"stdead {n % 2}") for n in range(200)]
    wrong = [(n, a) for n, a in enumerate(answers) if a != ("2.5" if n % 2 == 0 else "3.5")]
    if wrong:
        failures.append(f"commands_per_connection = {per_connection}: {len(wrong)} of 200 reads across the "
                        f"watchdog gave another answer, the first {wrong[:3]}")


def outage(host, instrument, port):
    where = f"127.0.0.1:{port}"
    for mode, reason in (("down", "connect: refused"), ("hang", "timed out after 1500 ms"),
                         ("garbage", "unreadable answer to 'CONF:CH 1;READ?': '\\xFF\\xFE\\x81+2.5\\x00V'")):
        instrument.stop()
        if mode != "down":
            instrument.start(mode)
        time.sleep(HOLD_OFF_MS / 1000 + 0.1)  # past an earlier hold-off
        answer, took = host.call("stdead 0")
        print(f"instrument {mode}: {answer} after {took:.0f} ms")
        expect(f"a reading, the instrument {mode}", answer, "-777")
        seen = len(instrument.commands())
        held = [host.call("stdead 1") for _ in range(10)]
        print(f"  10 calls held off: the slowest {max(t for _, t in held):.1f} ms")
        if any(a != "-777" for a, _ in held):
            failures.append(f"instrument {mode}: calls during the hold-off answered {held}")
        if len(instrument.commands()) != seen:
            failures.append(f"instrument {mode}: calls during the hold-off reached the instrument")
        detail = host.answer("stddetail")
        print(f"  detail: {detail}")
        if where not in detail or reason not in detail:
            failures.append(f"instrument {mode}: the detail {detail} does not name {where} and {reason}")
        instrument.stop()
        instrument.start()
        time.sleep(HOLD_OFF_MS / 1000 + 0.1)
        expect(f"a reading once the instrument is back after {mode}", host.answer("stdead 0"), "2.5")
        expect(f"the detail once the instrument is back after {mode}", host.answer("stddetail"),
               '"banc de test, 127.0.0.1"')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--serial", action="store_true")
    parser.add_argument("host", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if os.path.exists(args.work):
        shutil.rmtree(args.work)
    folder = os.path.join(args.work, "driver")
    os.makedirs(folder)
    instrument = Instrument(os.path.join(args.work, "instrument"), args.serial)
    instrument.start()
    try:
        library = driver_copy(folder, args.driver, "qi2")
        ini_path = os.path.join(folder, "qi2.ini")  # beside the copy, under its name
        if args.serial:
            with open(os.path.join(instrument.state, "serial"), encoding="utf-8") as f:
                ini = ini_text(serial=f.read().strip(), hold_off=HOLD_OFF_MS)
        else:
            ini = ini_text(port=instrument.port(), hold_off=HOLD_OFF_MS, trace="on")
        with open(ini_path, "w", encoding="utf-8") as f:
            f.write(ini)
        host = Host(args.host, library)
        readings_and_sets(host, instrument)
        if not args.serial:
            watchdog(host, instrument, 50)
            # A copy of its own that lets the watchdog close: each 50th
            # command is sent again on a new connection.
            unlimited = driver_copy(folder, args.driver, "qi2_unlimited")
            with open(os.path.join(folder, "qi2_unlimited.ini"), "w", encoding="utf-8") as f:
                f.write(ini_text(port=instrument.port(), per_connection=0, trace="on"))
            other = Host(args.host, unlimited)
            watchdog(other, instrument, 0)
            other.close()
            outage(host, instrument, instrument.port())
        host.close()
    finally:
        instrument.stop()
    if not args.serial:
        for name, events in (("qi2", ("\\xFF\\xFE\\x81+2.5\\x00V", "reconnecting before the instrument's command limit")),
                             ("qi2_unlimited", ("closed by the instrument before answering: sending again",))):
            with open(os.path.join(folder, f"{name}.trace.csv"), "rb") as f:
                trace = f.read()
            try:
                text = trace.decode("utf-8")
            except UnicodeDecodeError as e:
                failures.append(f"{name}'s trace is not UTF-8: {e}")
                text = ""
            for event in events:
                if event not in text:
                    failures.append(f"{name}'s trace has no event {event}")
    for f in failures:
        print("FAIL", f)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
