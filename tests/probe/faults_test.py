#!/usr/bin/env python3
"""Faults on demand while a host keeps the driver loaded: `fictif-probe
fault` edits the settings file of the RC circuit and of the Lua driver
(running the RC charge script), and each driver applies it without unloading:
--down and --no-answer take the answers they name away, --delay makes
every call wait, the detail says a fault is on, and --clear ends it all.

usage: faults_test.py --work DIR --line-host HOST... --rc LIB --lua LIB --script FILE -- PROBE...

How long each change took to show is printed; the bound on it only
catches a driver that never applies it."""

import argparse
import os
import selectors
import shutil
import subprocess
import sys
import time


class Host:
    """line_host (one call a line, its answer and duration back) holding a
    driver loaded."""

    def __init__(self, command, library):
        self.process = subprocess.Popen(command + [library], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1, encoding="utf-8", errors="replace")
        if self.line() != "ready":
            sys.exit("FAIL: line_host did not start")

    def line(self):
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        if not selector.select(60):
            self.process.kill()
            sys.exit("FAIL: no answer from the host within 60 s: the driver froze it")
        return self.process.stdout.readline().strip()

    def call(self, words):
        self.process.stdin.write(words + "\n")
        self.process.stdin.flush()
        result, duration = self.line().rsplit(" ", 1)
        return result, int(duration)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def copy_of(work, library, name, script=None):
    """`library` copied as `name` into a folder of its own (with `script`
    as name.lua): the copy's path."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    elf = os.path.basename(library).startswith("lib") and library.endswith(".so")
    copy = os.path.join(folder, ("lib%s.so" if elf else "%s.dll") % name)
    shutil.copyfile(library, copy)
    if script:
        shutil.copyfile(script, os.path.join(folder, name + ".lua"))
    return copy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--line-host", nargs="+", required=True)
    parser.add_argument("--rc", required=True)
    parser.add_argument("--lua", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("probe", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = []

    for name, library in (("rc_drill", copy_of(args.work, args.rc, "rc_drill")),
                          ("lua_drill", copy_of(args.work, args.lua, "lua_drill", args.script))):
        host = Host(args.line_host, library)

        def fault(*options):
            done = subprocess.run(args.probe + ["fault", library] + list(options), capture_output=True, text=True)
            if done.returncode != 0:
                failures.append("%s: fault %s exited %d: %s" % (name, " ".join(options), done.returncode, done.stderr))

        def until(what, condition):
            start = time.monotonic()
            while not condition():
                if time.monotonic() - start > 20:
                    failures.append("%s: %s: not within 20 s (detail %s)" % (name, what, host.call("stddetail")[0]))
                    return
                time.sleep(0.05)
            print("%s: %s after %.2f s" % (name, what, time.monotonic() - start))

        def detail():
            return host.call("stddetail")[0]

        if host.call("stdead 0")[0] == "-777":
            failures.append("%s: no answer before any fault" % name)
        fault("--down")
        until("--down applied", lambda: host.call("stdead 0")[0] == "-777")
        if not detail().endswith('[fault: down]"'):
            failures.append("%s: down, and the detail is %s" % (name, detail()))
        fault("--up", "--no-answer", "ead:1")
        until("--no-answer ead:1 applied", lambda: host.call("stdead 0")[0] != "-777")
        if host.call("stdead 1")[0] != "-777" or host.call("stdea 1")[0] == "777":
            failures.append("%s: no_answer = ead:1 takes more, or less, than stdead 1" % name)
        if not detail().endswith('[fault: no answer: ead:1]"'):
            failures.append("%s: no answer to ead:1, and the detail is %s" % (name, detail()))
        fault("--clear", "--delay", "100")
        until("--delay 100 applied", lambda: host.call("stdead 1")[1] >= 100000)
        fault("--clear")
        until("--clear applied", lambda: "[fault" not in detail())
        if host.call("stdead 1")[0] == "-777":
            failures.append("%s: no answer once the faults are cleared" % name)
        host.close()

    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
