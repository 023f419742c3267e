#!/usr/bin/env python3
"""Print the device panel of a fictif driver library.

usage: show_panel.py LIBRARY
"""

import sys

from fictif import Fictif


def channels(device, name_stems):
    """Channels from 0 while any of the name operations names them."""
    channel = 0
    while any(getattr(device.std, stem)(channel) for stem in name_stems):
        yield channel
        channel += 1


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    device = Fictif(argv[1])
    print(device.call("titre"))
    print(device.call("detail"))

    print("\nAnalog inputs")
    for ch in channels(device, ["nea", "nead"]):
        print(f"  {ch}  {device.std.nea(ch)!r:28} {device.std.nead(ch)!r:32} "
              f"{device.std.ea(ch):4} {device.std.ead(ch):8g} {device.std.eadstr(ch)}")
    print("\nAnalog output (read back)")
    for ch in channels(device, ["nsa", "nsad"]):
        print(f"  {ch}  {device.std.nsa(ch)!r:28} {device.std.nsad(ch)!r:32} "
              f"{device.std.rsa(ch):4} {device.std.rsad(ch):8g}")
    print("\nBinary inputs")
    for ch in channels(device, ["neb"]):
        print(f"  {ch}  {device.std.neb(ch)!r:28} {device.std.eb(ch):4} {device.c.ebstr(ch)}")
    print("\nRelays (read back)")
    for ch in channels(device, ["nsb"]):
        print(f"  {ch}  {device.std.nsb(ch)!r:28} {device.std.rsb(ch):4}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
