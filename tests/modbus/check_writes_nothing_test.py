#!/usr/bin/python3
"""`fictif-probe check` without leave to write outputs, on a Modbus module:
it passes, and the module's server saw no write.

    check_writes_nothing_test.py --work DIR --driver DRIVER PROBE... -- CHECK OPTIONS..."""

import argparse
import os
import subprocess
import sys

import modbus_peers as peers
import server_fixture


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER, help="PROBE... -- CHECK OPTIONS...")
    args = parser.parse_args()
    split = args.command.index("--") if "--" in args.command else len(args.command)
    probe, options = args.command[:split], args.command[split + 1:]
    os.makedirs(args.work, exist_ok=True)

    with peers.pymodbus_server(args.work, server_fixture.REGISTERS) as server:
        library = peers.driver_folder(args.work, args.driver, "readonly", server_fixture.INI.format(port=server.port))
        run = subprocess.run(probe + ["check"] + options + [library], capture_output=True, text=True, timeout=600)
        writes = [line for line in server.log_lines() if line.startswith("write")]
    print(run.stdout + run.stderr)
    if run.returncode != 0 or "conforms: every finding holds" not in run.stdout:
        peers.fail(f"check {' '.join(options)} exited with {run.returncode}")
    if "inputs:" not in run.stdout:
        peers.fail("check read no inputs")
    if writes:
        peers.fail("check wrote to the module:\n  " + "\n  ".join(writes))
    print(f"check {' '.join(options)} read the module and wrote nothing")
    return 0


if __name__ == "__main__":
    sys.exit(main())
