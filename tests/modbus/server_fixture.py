#!/usr/bin/python3
"""A pymodbus server for a CTest fixture, and the settings file that points
the built driver at it:

    server_fixture.py start --work DIR --ini FILE   the server, detached; FILE names its port
    server_fixture.py stop --work DIR --ini FILE    the server ended, FILE removed

The module it serves: two analog inputs (a holding register and an input
register), an analog output, a discrete input and a relay."""

import argparse
import os
import signal
import subprocess
import sys
import time

import modbus_peers as peers

REGISTERS = {"holding": {"0": 1234}, "input": {"1": 0x4049, "2": 0x0FDB}, "discrete": {"4": 1}}
INI = """; The module the fixture's server holds, for the driver's conformance check.
[device]
title = Module de contrôle
detail = serveur pymodbus du test
port = {port}
timeout_ms = 1000

[analog_input.0]
name = registre 0 (centièmes)
table = holding
address = 0
scale = 0.01

[analog_input.1]
name = pi (float32)
table = input
address = 1
type = float32

[analog_output.0]
name = consigne
address = 10
scale = 0.01

[binary_input.0]
name = entrée 4
address = 4

[relay.0]
name = relais 5
address = 5
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["start", "stop"])
    parser.add_argument("--work", required=True)
    parser.add_argument("--ini", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    pid_file = os.path.join(args.work, "server.pid")

    # A server a run left behind (stopped before its cleanup) is ended
    # first, so that a new start never leaves one running.
    if os.path.exists(pid_file):
        with open(pid_file, encoding="utf-8") as f:
            pid = int(f.read())
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.remove(pid_file)
    if args.action == "stop":
        if os.path.exists(args.ini):
            os.remove(args.ini)
        return 0

    registers = os.path.join(args.work, "registers.json")
    with open(registers, "w", encoding="utf-8") as f:
        import json
        json.dump(REGISTERS, f)
    port_file = os.path.join(args.work, "server.port")
    if os.path.exists(port_file):
        os.remove(port_file)
    # Detached, its output in a file: CTest waits for the fixture's pipes.
    with open(os.path.join(args.work, "server.out"), "w", encoding="utf-8") as out:
        process = subprocess.Popen(
            [peers.SYSTEM_PYTHON, os.path.join(peers.HERE, "pymodbus_server.py"), "--registers", registers,
             "--port-file", port_file, "--log", os.path.join(args.work, "server.log")],
            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
    with open(pid_file, "w", encoding="utf-8") as f:
        f.write(str(process.pid))
    deadline = time.monotonic() + 20
    while not os.path.exists(port_file):
        if process.poll() is not None or time.monotonic() > deadline:
            peers.fail("the fixture's server did not start")
        time.sleep(0.02)
    with open(port_file, encoding="utf-8") as f:
        port = int(f.read())
    with open(args.ini, "w", encoding="utf-8") as f:
        f.write(INI.format(port=port))
    print(f"pymodbus server on 127.0.0.1:{port}, described by {args.ini}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
