#!/usr/bin/python3
"""Processes that start at once with the same driver share its trace: one
header between them, first, and every line UTF-8.

    trace_header_test.py --work DIR --driver DRIVER PROBE...

PROBE is the probe's command; sixteen of
it run `show` on the driver at once, with FICTIF_TRACE=1, in each of a few
rounds (two headers came in about one round of three before the header
was written under a lock of the file's)."""

import argparse
import os
import shutil
import subprocess
import sys

PROCESSES = 16
ROUNDS = 3
HEADER = "time,process,thread,function,arguments,result,duration_us"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("probe", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    for round in range(ROUNDS):
        problem = one_round(args, os.path.join(args.work, str(round)))
        if problem:
            print("FAIL", problem)
            return 1
    print("ok")
    return 0


def one_round(args, work):
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    library = os.path.join(work, os.path.basename(args.driver))
    shutil.copy(args.driver, library)
    environment = dict(os.environ, FICTIF_TRACE="1")
    hosts = [subprocess.Popen(args.probe + ["show", library], env=environment, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for _ in range(PROCESSES)]
    for host in hosts:
        host.wait(timeout=120)
    stem = os.path.splitext(os.path.basename(args.driver))[0]
    if stem.startswith("lib") and not args.driver.endswith(".dll"):
        stem = stem[3:]
    with open(os.path.join(work, stem + ".trace.csv"), "rb") as f:
        text = f.read().decode("utf-8")
    lines = text.splitlines()
    processes = {line.split(",")[1] for line in lines if line != HEADER and line.count(",") >= 6}
    print(f"{len(lines)} lines from {len(processes)} processes, {lines.count(HEADER)} headers")
    if lines[:1] != [HEADER] or lines.count(HEADER) != 1:
        return f"the trace has {lines.count(HEADER)} headers, the first line {lines[:1]}"
    # (Wine may give a process the id of one that has ended.)
    if len(processes) < 2:
        return f"lines from {len(processes)} processes: they did not share the file"
    return None


if __name__ == "__main__":
    sys.exit(main())
