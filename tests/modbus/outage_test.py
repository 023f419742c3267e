#!/usr/bin/python3
"""The Modbus driver when its module stops answering, against the
project's own libmodbus server: a host keeps the driver loaded (line_host)
while the test stops the server (SIGSTOP: connections are accepted by the
kernel, nothing answers) and starts it again.

    outage_test.py --work DIR --server PROGRAM --driver DRIVER HOST...

HOST is line_host's command (under Wine for a Windows driver).

What it shows, with a timeout of 300 ms and a hold-off of 1.5 s:
- a stopped server gives no answer, and the call returns (after about the
  timeout: the duration is shown, not held to a bound, as a loaded machine
  may stretch it);
- during the hold-off every call gives no answer at once, and nothing reaches
  the server, even once it answers again (its log proves it);
- after the hold-off the driver connects again and answers;
- unloaded and loaded again, the driver still answers;
- an exception reply ("server device busy") gives no answer and no hold-off:
  the next call answers;
- the trace (outage.trace.csv beside the driver) shows each request, its
  exception code, the failure and the hold-off."""

import argparse
import os
import subprocess
import sys
import time

import modbus_peers as peers

TIMEOUT_MS = 300
HOLD_OFF_MS = 1500
INI = """trace = on

[device]
title = Module arrêté puis relancé
port = {port}
timeout_ms = {timeout}
hold_off_ms = {hold_off}

[analog_input.0]
name = registre 10
table = holding
address = 10

[analog_input.1]
name = registre occupé
table = holding
address = 150
"""
# The server's holding register i holds 3 x i.
REGISTER_10 = "30"


class Host:
    """line_host, one call per line, with a bound on each answer."""

    def __init__(self, command, library):
        self.process = subprocess.Popen(command + [library], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=sys.stderr, text=True, bufsize=1)
        if self.read_line(60) != "ready":
            peers.fail("line_host did not start")

    def read_line(self, timeout):
        # The answer must come: a hung driver would freeze a host. The bound
        # is generous (a loaded machine, Wine) and only catches a hang.
        import selectors
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        if not selector.select(timeout):
            self.process.kill()
            peers.fail(f"no answer from the host within {timeout} s: the driver froze it")
        return self.process.stdout.readline().strip()

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.read_line(60)

    def call(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.read_line(30).rsplit(" ", 1)
        if len(answer) != 2:
            peers.fail(f"{line}: the host answered {answer}")
        return answer[0], int(answer[1])

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def connections(server):
    return len([line for line in server.log_lines() if line == "connection"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("host", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = []

    with peers.libmodbus_server(args.work, args.server) as server:
        library = peers.driver_folder(args.work, args.driver, "outage",
                                      INI.format(port=server.port, timeout=TIMEOUT_MS, hold_off=HOLD_OFF_MS))
        host = Host(args.host, library)
        # Loading the driver, and naming its channels, opens no connection.
        name, _ = host.call("stdnea 0")
        if connections(server) != 0 or name != '"registre 10"':
            failures.append(f"the driver reached the server before a reading (name {name})")

        answer, _ = host.call("stdea 0")
        if answer != REGISTER_10:
            failures.append(f"a running server: {answer}, expected {REGISTER_10}")
        # Unloaded and loaded again, the driver still reaches the network
        # (on Windows, Winsock stays loaded for it).
        if host.command("reload") != "reloaded" or host.call("stdea 0")[0] != REGISTER_10:
            failures.append("after the driver is unloaded and loaded again, it does not answer")

        busy, _ = host.call("stdea 1")
        after_busy, _ = host.call("stdea 0")
        if busy != "777" or after_busy != REGISTER_10:
            failures.append(f"an exception reply: {busy}, then {after_busy}; expected 777, then an answer")

        server.pause()
        stopped, took_us = host.call("stdead 0")
        print(f"a stopped server: {stopped} after {took_us / 1000:.0f} ms (timeout {TIMEOUT_MS} ms)")
        if stopped != "-777":
            failures.append(f"a stopped server answered {stopped}")
        held = [host.call("stdea 0") for _ in range(20)]
        print(f"20 calls during the hold-off: the slowest {max(t for _, t in held)} µs")
        if any(a != "777" for a, _ in held):
            failures.append(f"calls during the hold-off answered: {held}")
        server.resume()
        seen = connections(server)
        # The server answers again (the request it had left, on the
        # connection the driver closed), but the hold-off still runs: the
        # driver does not connect.
        still_held, _ = host.call("stdea 0")
        if still_held != "777" or connections(server) != seen:
            failures.append(f"a call during the hold-off reached the server, or answered {still_held}")

        # After the hold-off, the driver connects again.
        start = time.monotonic()
        answer = "777"
        while answer != REGISTER_10 and time.monotonic() - start < 30:
            time.sleep(0.1)
            answer, _ = host.call("stdea 0")
        recovered = time.monotonic() - start
        print(f"answered again {recovered:.1f} s after the server came back (hold-off {HOLD_OFF_MS} ms)")
        if answer != REGISTER_10:
            failures.append(f"no answer within 30 s of the server's return: {answer}")
        host.close()

    trace_file = os.path.join(os.path.dirname(library), "outage.trace.csv")
    with open(trace_file, encoding="utf-8", errors="replace") as f:
        trace = f.read()
    for event in ["modbus: connect 127.0.0.1:%d unit 1: connected" % server.port, "modbus: read holding 10 x1: ok",
                  "modbus: read holding 150 x1: exception 6 (", "modbus: read holding 10 x1: no answer: ",
                  "modbus: held off for %d ms" % HOLD_OFF_MS]:
        if event not in trace:
            failures.append(f"the trace lacks '{event}':\n{trace}")

    for f in failures:
        print(f"FAIL: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
