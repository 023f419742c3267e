#!/usr/bin/env python3
"""The link's settings edited while a host keeps the driver loaded: the
instrument driver the generator writes, pointed at a port where nothing
listens, gives no answer; its file then saved with the running
instrument's port, the driver connects there and answers, without
unloading.

usage: linked_live_test.py --state DIR --work DIR HOST...

DIR is the running instrument's (instrument.py start), whose settings file
names its port."""
import argparse
import os
import re
import selectors
import shutil
import socket
import subprocess
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("host", nargs="+")
    args = parser.parse_args()
    library = [f for f in os.listdir(args.state) if f.endswith((".so", ".dll"))][0]
    with open(os.path.join(args.state, "linked.ini"), encoding="utf-8") as f:
        settings = f.read()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    shutil.copyfile(os.path.join(args.state, library), os.path.join(args.work, library))
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        nobody = s.getsockname()[1]
    ini = os.path.join(args.work, "linked.ini")

    def save(text):
        with open(ini + ".part", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(ini + ".part", ini)

    save(re.sub(r"port = \d+", "port = %d" % nobody, settings))
    host = subprocess.Popen(args.host + [os.path.join(args.work, library)], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True, bufsize=1)
    selector = selectors.DefaultSelector()
    selector.register(host.stdout, selectors.EVENT_READ)

    def line():
        if not selector.select(60):
            host.kill()
            sys.exit("FAIL: no answer from the host within 60 s")
        return host.stdout.readline().strip()

    def call(words):
        host.stdin.write(words + "\n")
        host.stdin.flush()
        return line().rsplit(" ", 1)[0]

    if line() != "ready":
        sys.exit("FAIL: line_host did not start")
    failures = []
    if call("stdead 0") != "-777":
        failures.append("nothing listens, and stdead 0 answered")
    save(settings)
    start = time.monotonic()
    answer = "-777"
    while answer == "-777" and time.monotonic() - start < 20:
        time.sleep(0.05)
        answer = call("stdead 0")
    print("the instrument's port applied after %.2f s: stdead 0 gives %s" % (time.monotonic() - start, answer))
    if answer != "0.25":
        failures.append("the driver did not connect to the port saved: %s" % answer)
    host.stdin.close()
    host.wait(timeout=30)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
