#!/usr/bin/env python3
"""fictif-probe watch on a scripted device whose script is saved again
while it runs, in an 80 x 24 terminal of tmux:

- readings and outputs named "(0 à 100 °C)" are shown in °C, in the table,
  on the trace's scale, in the prompt for a value and in the top line after
  a write;
- after the script is saved with an error inside an operation, the panel
  gives the device's message, and says no relay is on that did not read
  back on;
- after it is saved with a new title and a second input, the panel shows
  them;
- the p key plots one input on most of the rows.

With --wine, the Windows probe runs under Wine in the same terminal.

usage: watch_script_test.py --tmux PATH [--wine PATH] --script cafe.lua
       --folder DIR --driver FILE --name NAME PROBE
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

COLUMNS, ROWS = 80, 24
RELAY = "verser un caf\u00e9 frais \u00e0 85 \u00b0C"


def fail(message, screen=""):
    print("FAIL: " + message)
    if screen:
        print("--- screen:\n" + screen)
    sys.exit(1)


class Pane:
    """A tmux server and terminal of its own, running the panel."""

    def __init__(self, tmux, command):
        self.tmux = [tmux, "-L", "fictif_watch_script_%d" % os.getpid(), "-f", "/dev/null"]
        subprocess.run(self.tmux + ["new-session", "-d", "-s", "watch", "-x", str(COLUMNS), "-y", str(ROWS),
                                    "sh", "-c", '"$@"; echo "exit status $?"; sleep 60', "sh"] + command, check=True)

    def screen(self):
        done = subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "watch"], capture_output=True, text=True,
                              errors="replace")
        return done.stdout

    def keys(self, *keys):
        subprocess.run(self.tmux + ["send-keys", "-t", "watch"] + list(keys), check=True)

    def wait_for(self, pattern, seconds, what):
        end = time.monotonic() + seconds
        while True:
            screen = self.screen()
            if re.search(pattern, screen, re.M):
                return screen
            if time.monotonic() > end:
                fail("no %s within %g s" % (what, seconds), screen)
            time.sleep(0.05)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


def save(path, text, version):
    """Writes the script, with a modification time of its own: the driver
    loads a script whose time changed."""
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    stamp = time.time() + version
    os.utime(path, (stamp, stamp))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tmux", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--script", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("probe")
    args = parser.parse_args()
    start_seconds, react = (30, 10) if args.wine else (10, 5)

    shutil.rmtree(args.folder, ignore_errors=True)
    os.makedirs(args.folder)
    driver = os.path.join(args.folder, args.name)
    shutil.copy(args.driver, driver)
    script = os.path.join(args.folder, "cafe.lua")
    with open(args.script, encoding="utf-8") as f:
        good = f.read()
    reading = "function cafe.ead() return cup:get() end"
    # ead and the relay's read-back fail; the relay never read back on.
    broken = good.replace(reading, "function cafe.ead() return cooling_of(cup) end").replace(
        "function cafe.rsb() return poured end", "function cafe.rsb() return pouring_of(cup) end")
    grown = good.replace('"Tasse de caf\u00e9"', '"Deux tasses de caf\u00e9"').replace(
        '{"temp\u00e9rature du caf\u00e9 (0 \u00e0 100 \u00b0C)"}',
        '{"temp\u00e9rature du caf\u00e9 (0 \u00e0 100 \u00b0C)", "temp\u00e9rature de la pi\u00e8ce (0 \u00e0 40 \u00b0C)"}').replace(
        reading, "function cafe.ead(channel) return channel == 1 and 21 or cup:get() end")
    if "pouring_of" not in broken or grown.count("pi\u00e8ce") != 1 or "channel == 1" not in grown:
        fail("the test's script is not the one it edits")
    save(script, good, 0)

    probe = ([args.wine] if args.wine else []) + [args.probe]
    pane = Pane(args.tmux, probe + ["watch", driver, "--every", "50"])
    try:
        screen = pane.wait_for(r"keys: a", start_seconds, "panel")
        if not screen.startswith("Tasse de caf\u00e9"):
            fail("the panel does not start with the title", screen)
        # A reading in °C: the table, and the top of the trace's scale.
        if not re.search(r"temp\u00e9rature du caf\u00e9 \(0 \u00e0 100 \u00b0C\) +[0-9]+\.[0-9]{4} \u00b0C", screen):
            fail("the reading is not shown in \u00b0C", screen)
        if "100 \u00b0C\u2524" not in screen or "volts" in screen or " V " in screen:
            fail("the trace's scale is not in \u00b0C, or a unit is volts", screen)
        # The prompt and the top line say the output's unit.
        pane.keys("a")
        pane.wait_for(r"^consigne in \u00b0C: _", react, "a prompt in \u00b0C")
        pane.keys("6", "0", "Enter")
        pane.wait_for(r"since consigne = 60 \u00b0C$", react, "the top line in \u00b0C after the write")

        # An error inside an operation: the device's message, and no relay on.
        save(script, broken, 10)
        screen = pane.wait_for(r"^device's message \([0-9]+ calls? gave no answer\):[\s\S]*?cafe\.lua:[0-9]+: attempt to call a"
                               r"\s+nil\s+value\s+\(global\s+'cooling_of'\)",
                               react, "the device's message after the script error")
        time.sleep(0.5)
        screen = pane.screen()
        if re.search(r"^  0  " + RELAY + r" +on\b", screen, re.M) or "since " + RELAY[:20] in screen:
            fail("the panel says the relay switched, though it never read back on", screen)
        if not re.search(r"^  0  " + RELAY + r" +no answer", screen, re.M):
            fail("the relay's row does not say no answer", screen)

        # A new title and a second input.
        save(script, grown, 20)
        screen = pane.wait_for(r"temp\u00e9rature de la pi\u00e8ce \(0 \u00e0 40 \u00b0C\) +21\.0000 \u00b0C", react,
                               "the new input after the script grew")
        screen = pane.wait_for(r"^Deux tasses de caf\u00e9", react, "the new title")
        if "device's message" in screen:
            fail("the device's message stays after the script was fixed", screen)

        # p: both inputs, then input 0 alone on most of the rows.
        pane.keys("p")
        pane.wait_for(r"p  plot 0", react, "the plot of every input")
        pane.keys("p")
        screen = pane.wait_for(r"p  plot 1", react, "the plot of input 0")
        rows = [line for line in screen.splitlines() if re.match(r"^[ 0-9]{9}[\u2502\u2524]", line)]
        if len(rows) < 14:
            fail("the plot of one input has %d rows, not most of the 24" % len(rows), screen)
        pane.keys("q")
        pane.wait_for(r"exit status 0", react, "the panel's end")
    finally:
        pane.close()
    print("ok")


if __name__ == "__main__":
    main()
