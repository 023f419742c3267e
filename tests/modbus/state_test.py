#!/usr/bin/python3
"""What the Modbus driver's detail says while a host keeps it loaded
(line_host), against the project's own libmodbus server answering only
unit 1, and what a changed settings file does without unloading:

    state_test.py --work DIR --server PROGRAM --driver DRIVER HOST...

- with nothing listening, the detail names 127.0.0.1:PORT and the refused
  connection; the file then edited to the server's port applies, and the
  first answer clears the detail;
- an exception reply, a wrong unit id (the file edited to unit 7, then back
  to 1) and a server that hangs (SIGSTOP) are each named with the address;
- [faults] down, no_answer and delay_ms act once the file is saved, and
  the detail says a fault is on.

Every wait is a bounded loop; how long each change took to show is
printed, not held to a bound, as a loaded machine may stretch it."""

import argparse
import os
import re
import socket
import sys
import time

import modbus_peers as peers
from outage_test import Host

TIMEOUT_MS = 300
HOLD_OFF_MS = 500
INI = """[device]
title = Module suivi
detail = Banc 3
port = {port}
unit = {unit}
timeout_ms = {timeout}
hold_off_ms = {hold_off}

[analog_input.0]
table = holding
address = 10

[analog_input.1]
name = registre occupé
table = holding
address = 150

[analog_input.2]
table = input
address = 5
{faults}"""
REGISTER_10 = "30"   # holding register i holds 3 x i
INPUT_5 = "1005"     # input register i holds 1000 + i


def free_port():
    """A port nothing listens on: the system's choice, closed at once."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("host", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = []

    def settings(port, unit=1, faults=""):
        return INI.format(port=port, unit=unit, timeout=TIMEOUT_MS, hold_off=HOLD_OFF_MS, faults=faults)

    nobody = free_port()
    library = peers.driver_folder(args.work, args.driver, "suivi", settings(nobody))
    ini = os.path.join(os.path.dirname(library), "suivi.ini")

    def save(text):
        # Written whole, then renamed over the old file: the driver reads
        # either file, never half of one.
        with open(ini + ".part", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(ini + ".part", ini)

    host = Host(args.host, library)

    def detail():
        return peers.unquoted(host.call("stddetail")[0])

    def until(what, condition, seconds=20):
        """Calls `condition` every 50 ms until it holds: the time it took."""
        start = time.monotonic()
        while not condition():
            if time.monotonic() - start > seconds:
                failures.append(f"{what}: not within {seconds} s; the detail: {detail()}")
                return None
            time.sleep(0.05)
        took = time.monotonic() - start
        print(f"{what}: {took:.2f} s")
        return took

    def expect_detail(what, pattern):
        shown = detail()
        if not re.search(pattern, shown):
            failures.append(f"{what}: the detail {shown!r} does not match {pattern!r}")

    since = r"since \d\d:\d\d:\d\d"
    # Nothing listening.
    answer, _ = host.call("stdea 0")
    if answer != "777":
        failures.append(f"nothing listening on {nobody}: {answer}")
    expect_detail("nothing listening",
                  rf"^Banc 3 \[no answer from 127\.0\.0\.1:{nobody} {since}: cannot connect: [^;]+; next try in 0\.[1-5] s\]$")

    with peers.libmodbus_server(args.work, args.server, options=["--unit", "1"]) as server:
        # The file edited to the server's port applies while the driver
        # stays loaded, and the first answer clears the state.
        save(settings(server.port))
        until("the new port applied", lambda: host.call("stdea 0")[0] == REGISTER_10)
        if detail() != "Banc 3":
            failures.append(f"after an answer the detail is {detail()!r}")

        # An exception reply: an answer, named, with no hold-off.
        busy, _ = host.call("stdea 1")
        expect_detail("an exception",
                      rf"^Banc 3 \[127\.0\.0\.1:{server.port}: read holding 150 x1: exception 6 \([^)]+\), {since}\]$")
        if busy != "777" or host.call("stdea 0")[0] != REGISTER_10 or detail() != "Banc 3":
            failures.append(f"an exception reply: {busy}, then no answer or a detail left: {detail()!r}")

        # A wrong unit id, saved while the host runs: no reply comes.
        save(settings(server.port, unit=7))
        until("unit 7 applied", lambda: host.call("stdea 0")[0] == "777")
        expect_detail("a wrong unit id", rf"^Banc 3 \[no answer from 127\.0\.0\.1:{server.port} {since}: "
                      rf"read holding 10 x1: timed out after {TIMEOUT_MS} ms waiting for unit 7; next try in \d\.\d s\]$")
        save(settings(server.port, unit=1))
        until("unit 1 applied again", lambda: host.call("stdea 0")[0] == REGISTER_10)
        if detail() != "Banc 3":
            failures.append(f"unit 1 answers, and the detail is {detail()!r}")

        # A server that hangs: connected, nothing answers.
        server.pause()
        hung, _ = host.call("stdead 2")
        expect_detail("a hang", rf"^Banc 3 \[no answer from 127\.0\.0\.1:{server.port} {since}: "
                      rf"read input 5 x1: timed out after {TIMEOUT_MS} ms waiting for unit 1; next try in \d\.\d s\]$")
        server.resume()
        if hung != "-777":
            failures.append(f"a hung server answered {hung}")
        until("the server answers again", lambda: host.call("stdea 2")[0] == INPUT_5)
        if detail() != "Banc 3":
            failures.append(f"after the hang, the detail is {detail()!r}")

        # Faults on demand, saved while the host runs.
        save(settings(server.port, faults="\n[faults]\ndown = yes\n"))
        until("down applied", lambda: host.call("stdea 0")[0] == "777")
        expect_detail("down", r"^Banc 3 \[fault: down\]$")
        save(settings(server.port, faults="\n[faults]\nno_answer = ea:0\n"))
        until("no_answer applied", lambda: host.call("stdea 2")[0] == INPUT_5)
        if host.call("stdea 0")[0] != "777" or host.call("stdead 0")[0] != REGISTER_10:
            failures.append("no_answer = ea:0 takes more, or less, than stdea 0")
        expect_detail("no_answer", r"^Banc 3 \[fault: no answer: ea:0\]$")
        save(settings(server.port, faults="\n[faults]\ndelay_ms = 200\n"))
        until("delay_ms applied", lambda: host.call("stdea 0")[1] >= 200000)
        expect_detail("delay_ms", r"^Banc 3 \[fault: delay 200 ms\]$")
        save(settings(server.port))
        until("the faults cleared", lambda: detail() == "Banc 3")
        answer, took_us = host.call("stdea 0")
        if answer != REGISTER_10 or took_us >= 200000:
            failures.append(f"with the faults cleared: {answer} after {took_us} µs")
        host.close()

    for f in failures:
        print(f"FAIL: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
