#!/usr/bin/env python3
"""fictif-probe watch on the RC device, in a terminal of tmux: typed keys
set E to 5 V and close K, and the panel shows u_C pass 3.16 V, E (1 - 1/e),
about one time constant later; q and Ctrl-C both end it with the terminal
put back as it was.

usage: watch_panel_test.py --tmux PATH PROBE LIBRARY
"""
import argparse
import os
import re
import subprocess
import sys
import time

U_C = re.compile(r"tension uC du condensateur \(V\) +(-?[0-9]+\.[0-9]+)")
E_READ_BACK = re.compile(r"g\u00e9n\u00e9rateur E \(V\) +5\.0000 +2048")


def fail(message, screen=""):
    print("FAIL: " + message)
    if screen:
        print("--- screen:\n" + screen)
    sys.exit(1)


class Pane:
    """A tmux server and terminal of its own, running the panel."""

    def __init__(self, tmux, probe, library, name):
        self.tmux = [tmux, "-L", "fictif_watch_%d_%s" % (os.getpid(), name), "-f", "/dev/null"]
        # After the panel: its exit status, then the terminal's modes, which
        # must be the shell's again (canonical input, echo). Ctrl-C reaches
        # the shell too, which a trap keeps alive to report them.
        script = ('trap true INT; "$0" watch "$1" --every 50; echo "exit status $?"; '
                  'stty -a | tr " ;" "\\n\\n" | grep -E "^-?(icanon|echo)$"; sleep 60')
        subprocess.run(self.tmux + ["new-session", "-d", "-s", "watch", "-x", "132", "-y", "40",
                                    "sh", "-c", script, probe, library], check=True)

    def screen(self):
        done = subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "watch"], capture_output=True, text=True)
        return done.stdout + done.stderr

    def keys(self, *keys):
        subprocess.run(self.tmux + ["send-keys", "-t", "watch"] + list(keys), check=True)

    def wait_for(self, pattern, seconds, what):
        end = time.monotonic() + seconds
        while True:
            screen = self.screen()
            if re.search(pattern, screen):
                return screen
            if time.monotonic() > end:
                fail("no %s within %g s" % (what, seconds), screen)
            time.sleep(0.05)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


def check_restored(pane):
    screen = pane.wait_for(r"exit status \d+\n(.*\n)*echo", 5, "exit")
    if "exit status 0" not in screen:
        fail("watch did not exit with status 0", screen)
    if re.search(r"^-(icanon|echo)$", screen, re.M) or not re.search(r"^icanon$", screen, re.M):
        fail("the terminal was not put back (canonical input and echo)", screen)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tmux", required=True)
    parser.add_argument("probe")
    parser.add_argument("library")
    args = parser.parse_args()

    pane = Pane(args.tmux, args.probe, args.library, "keys")
    try:
        pane.wait_for(r"keys: a", 10, "panel")
        pane.keys("a")
        pane.wait_for(r"in volts:", 5, "prompt for the output's value")
        pane.keys("5", "Enter")
        pane.wait_for(E_READ_BACK.pattern, 5, "E read back as 5 V (2048 counts)")
        screen = pane.screen()
        if U_C.search(screen).group(1) != "0.0000":
            fail("u_C moved with K open", screen)

        start = time.monotonic()
        pane.keys("0")  # K closes: u_C = 5 (1 - e^-t)
        previous, passed = 0.0, None
        while passed is None:
            screen = pane.screen()
            elapsed = time.monotonic() - start
            match = U_C.search(screen)
            if not match:
                fail("no u_C on the panel", screen)
            u_c = float(match.group(1))
            if u_c < previous:
                fail("u_C fell from %g to %g while charging" % (previous, u_c), screen)
            previous = u_c
            if u_c > 3.16:
                passed = elapsed
            elif elapsed > 4:
                fail("u_C is %g V 4 s after K closed" % u_c, screen)
            time.sleep(0.02)
        print("u_C passed 3.16 V %.2f s after K was switched on" % passed)
        # It cannot pass E (1 - 1/e) before one time constant, and on a
        # machine not loaded it shows it a refresh or two later.
        if not 0.95 <= passed <= 2.5:
            fail("u_C passed 3.16 V after %.2f s, not about 1 s" % passed, screen)
        pane.keys("q")
        check_restored(pane)
    finally:
        pane.close()

    pane = Pane(args.tmux, args.probe, args.library, "interrupt")
    try:
        pane.wait_for(r"keys: a", 10, "panel")
        pane.keys("C-c")
        check_restored(pane)
    finally:
        pane.close()
    print("ok")


if __name__ == "__main__":
    main()
