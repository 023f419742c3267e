#!/usr/bin/python3
"""The quirky instrument for a CTest fixture, and the settings file that
points the built driver at it:

    instrument_fixture.py start --work DIR --ini FILE   the instrument, detached; FILE names its port
    instrument_fixture.py stop --work DIR --ini FILE    the instrument ended, FILE removed"""

import argparse
import os
import subprocess
import sys

from example_ini import ini_text

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["start", "stop"])
    parser.add_argument("--work", required=True)
    parser.add_argument("--ini", required=True)
    args = parser.parse_args()
    instrument = [sys.executable, os.path.join(HERE, "quirky_instrument.py")]
    if args.action == "stop":
        subprocess.run(instrument + ["stop", "--state", args.work], check=True)
        if os.path.exists(args.ini):
            os.remove(args.ini)
        return 0
    subprocess.run(instrument + ["start", "--state", args.work], check=True, stdin=subprocess.DEVNULL)
    with open(os.path.join(args.work, "port"), encoding="utf-8") as f:
        port = int(f.read())
    with open(args.ini, "w", encoding="utf-8") as f:
        f.write(ini_text(port=port))
    print(f"quirky instrument on 127.0.0.1:{port}, described by {args.ini}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
