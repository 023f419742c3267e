#!/usr/bin/env python3
"""fictif-probe watch on the RC device, in an 80 x 24 terminal of tmux:
typed keys set E to 5 V and close K, and the panel shows u_C pass 3.16 V,
E (1 - 1/e), about one time constant later, with the time since K closed;
q and Ctrl-C both end it with the terminal put back as it was. Every screen
fits the terminal, with its accents and no escape sequence shown as text.

With --wine, the Windows probe runs under Wine in the same terminal: Wine
gives it a console drawn on the terminal, as a Windows console is drawn.

With --silent, the panel of a device that never answers says so for every
channel, and gives the device's message.

usage: watch_panel_test.py --tmux PATH [--wine PATH] [--silent LIBRARY] PROBE LIBRARY
"""
import argparse
import os
import re
import subprocess
import sys
import time

U_C = re.compile(r"tension uC du condensateur \([^)]*\) +(-?[0-9]+\.[0-9]+)")
E_READ_BACK = re.compile(r"g\u00e9n\u00e9rateur E \([^)]*\) +5\.0000 V +2048")
COLUMNS, ROWS = 80, 24


def fail(message, screen=""):
    print("FAIL: " + message)
    if screen:
        print("--- screen:\n" + screen)
    sys.exit(1)


class Pane:
    """A tmux server and terminal of its own, running the panel."""

    def __init__(self, tmux, probe, library, name):
        self.tmux = [tmux, "-L", "fictif_watch_%d_%s" % (os.getpid(), name), "-f", "/dev/null"]
        self.checked = 0
        self.running = True  # until a key or Ctrl-C ends the panel
        self.circuit = name != "silent"  # the RC circuit's panel, checked whole on every screen
        # After the panel: its exit status, then the terminal's modes, which
        # must be the shell's again (canonical input, echo). Ctrl-C reaches
        # the shell too, which a trap keeps alive to report them.
        script = ('trap true INT; "$@" watch "$0" --every 50; echo "exit status $?"; '
                  'stty -a | tr " ;" "\\n\\n" | grep -E "^-?(icanon|echo)$"; sleep 60')
        subprocess.run(self.tmux + ["new-session", "-d", "-s", "watch", "-x", str(COLUMNS), "-y", str(ROWS),
                                    "sh", "-c", script, library] + probe, check=True)

    def screen(self):
        done = subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "watch"], capture_output=True, text=True,
                              errors="replace")
        screen = done.stdout + done.stderr
        if self.running and self.circuit and "keys: a" in screen:
            self.check_drawn(screen)
        return screen

    def check_drawn(self, screen):
        """A panel on screen shows its accents, no escape sequence as text,
        and no line wider than the terminal (a wrapped line pushes the
        panel's first lines off the top)."""
        if "\ufffd" in screen or "\x1b" in screen or re.search(r"\[[0-9;?]*[A-Za-z]", screen):
            fail("the panel shows bytes it should not", screen)
        if "g\u00e9n\u00e9rateur" not in screen or not screen.startswith("Circuit RC"):
            fail("the panel's first lines or accents are wrong", screen)
        if "t (s)" not in screen or " since " not in screen:
            fail("the panel has no time axis or clock", screen)
        self.checked += 1

    def keys(self, *keys):
        self.running = self.running and keys not in (("q",), ("C-c",))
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


def shown_on_console(tmux, probe, library):
    """show, written to the console: the accents whole, no bytes of UTF-8
    read as another code page."""
    server = [tmux, "-L", "fictif_show_%d" % os.getpid(), "-f", "/dev/null"]
    script = '"$@" show "$0"; echo "exit status $?"; sleep 60'
    subprocess.run(server + ["new-session", "-d", "-s", "show", "-x", str(COLUMNS), "-y", str(ROWS),
                             "sh", "-c", script, library] + probe, check=True)
    try:
        end = time.monotonic() + 20
        while True:
            screen = subprocess.run(server + ["capture-pane", "-p", "-t", "show"], capture_output=True, text=True,
                                    errors="replace").stdout
            if "exit status" in screen or time.monotonic() > end:
                break
            time.sleep(0.1)
        if "exit status 0" not in screen or "\"g\u00e9n\u00e9rateur E" not in screen or "\ufffd" in screen:
            fail("show on the console", screen)
    finally:
        subprocess.run(server + ["kill-server"], capture_output=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tmux", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--silent")
    parser.add_argument("probe")
    parser.add_argument("library")
    args = parser.parse_args()
    probe = [args.wine, args.probe] if args.wine else [args.probe]
    # How long the panel may take to start, and to show u_C pass 3.16 V.
    start_seconds, latest = (30, 4.0) if args.wine else (10, 2.5)

    if args.wine:
        shown_on_console(args.tmux, probe, args.library)

    pane = Pane(args.tmux, probe, args.library, "keys")
    try:
        pane.wait_for(r"keys: a", start_seconds, "panel")
        pane.keys("a")
        pane.wait_for(r"g\u00e9n\u00e9rateur E in V:", 5, "prompt for the output's value in V")
        pane.keys("5", "Enter")
        pane.wait_for(E_READ_BACK.pattern, 5, "E read back as 5 V (2048 counts)")
        screen = pane.screen()
        if U_C.search(screen).group(1) != "0.0000":
            fail("u_C moved with K open", screen)

        start = time.monotonic()
        pane.keys("0")  # K closes: u_C = 5 (1 - e^-t)
        pane.wait_for(r"s since interrupteur K on", 5, "the time since K closed")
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
            elif elapsed > latest + 1.5:
                fail("u_C is %g V %g s after K closed" % (u_c, elapsed), screen)
            time.sleep(0.02)
        print("u_C passed 3.16 V %.2f s after K was switched on" % passed)
        # It cannot pass E (1 - 1/e) before one time constant, and on a
        # machine not loaded it shows it a refresh or two later (under
        # Wine, whose console and worker calls are slower, a few more).
        if not 0.95 <= passed <= latest:
            fail("u_C passed 3.16 V after %.2f s, not about 1 s" % passed, screen)
        pane.keys("q")
        check_restored(pane)
        if not pane.checked:
            fail("no panel was seen whole")
    finally:
        pane.close()

    pane = Pane(args.tmux, probe, args.library, "interrupt")
    try:
        pane.wait_for(r"keys: a", start_seconds, "panel")
        pane.keys("C-c")
        check_restored(pane)
    finally:
        pane.close()
    if args.silent:
        pane = Pane(args.tmux, probe, args.silent, "silent")
        try:
            screen = pane.wait_for(r"keys: a", start_seconds, "panel")
            # 3 inputs in volts and counts, an output in both, 2 binary
            # inputs, 4 relays.
            # and the device's own words for it, on a line of their own.
            rows = "\n".join(line for line in screen.splitlines() if not line.startswith("device's message"))
            if rows.count("no answer") != 14 or "-777" in screen or "777" in screen:
                fail("the silent device's panel does not say no answer for each reading", screen)
            if not re.search(r"^device's message \(14 calls gave no answer\): Appareil muet", screen, re.M):
                fail("the silent device's panel does not give the device's message", screen)
            pane.keys("q")
            check_restored(pane)
        finally:
            pane.close()
    print("ok")


if __name__ == "__main__":
    main()
