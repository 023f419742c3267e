#!/usr/bin/python3
"""The Modbus driver over RTU: the project's libmodbus server as unit 17 on
one end of a pseudo-terminal pair that socat makes, the driver on the other.

    rtu_test.py --work DIR --server PROGRAM --socat SOCAT --driver DRIVER PROBE...

For a Windows driver (PROBE under Wine) the driver's end is given to Wine as
a COM port. Where Wine cannot drive a pseudo-terminal as a serial port, the
test says so and is skipped (exit status 77)."""

import argparse
import os
import subprocess
import sys
import time

import modbus_peers as peers

SKIPPED = 77
INI = """[device]
transport = rtu
serial = {serial}
baud = 19200
parity = even
unit = 17
timeout_ms = 1000

[analog_input.0]
table = holding
address = 10

[analog_input.1]
table = input
address = 5

[analog_output.0]
address = 20
scale = 0.5

[binary_input.0]
address = 3

[relay.0]
address = 7
"""
# The server's tables: holding i is 3 x i, input i is 1000 + i, discrete i
# is on for multiples of 3, coil i for odd i.
CALLS = [("stdea", 0), ("stdea", 1), ("stdsad", 0, 21), ("stdrsa", 0), ("stdeb", 0), ("stdrsb", 0),
         ("stdsb", 0, 0), ("stdrsb", 0)]
EXPECTED = ["30", "1005", "21", "42", "1", "1", "0", "0"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--socat", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("probe", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    server_end, driver_end = os.path.join(args.work, "server_tty"), os.path.join(args.work, "driver_tty")
    for stale in (server_end, driver_end):
        if os.path.lexists(stale):
            os.remove(stale)
    socat = subprocess.Popen([args.socat, f"pty,raw,echo=0,link={server_end}", f"pty,raw,echo=0,link={driver_end}"],
                             stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not (os.path.exists(server_end) and os.path.exists(driver_end)):
        if socat.poll() is not None or time.monotonic() > deadline:
            socat.kill()
            peers.fail("socat made no pseudo-terminal pair")
        time.sleep(0.02)
    serial = driver_end
    windows = args.driver.endswith(".dll")
    if windows:
        # A COM port of Wine's is a link in its prefix's dosdevices.
        serial = "COM%d" % (40 + os.getpid() % 200)
        link = os.path.join(os.environ["WINEPREFIX"], "dosdevices", serial.lower())
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.path.realpath(driver_end), link)
    return run(args, socat, server_end, serial, windows)


def run(args, socat, server_end, serial, windows):
    try:
        server = peers.Server([args.server, "--rtu", server_end], args.work, "rtu")
        try:
            library = peers.driver_folder(args.work, args.driver, "rtu", INI.format(serial=serial))
            results = peers.probe_call(args.probe, library, CALLS)
            requests = [line for line in server.log_lines() if line.startswith("request")]
        finally:
            server.stop()
    finally:
        socat.terminate()
        socat.wait(timeout=10)
        if windows:
            os.remove(os.path.join(os.environ["WINEPREFIX"], "dosdevices", serial.lower()))
    if windows and results[0] == "777" and not requests:
        print(f"Wine does not open the pseudo-terminal {serial} as a serial port: RTU is not tested under Wine")
        return SKIPPED
    if results != EXPECTED:
        peers.fail(f"over RTU: {results}, expected {EXPECTED}")
    print(f"{len(CALLS)} calls over RTU ({serial}), {len(requests)} requests served by unit 17")
    return 0


if __name__ == "__main__":
    sys.exit(main())
