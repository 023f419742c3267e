#!/usr/bin/env python3
"""The loop a teacher makes: record the RC circuit for 2 s with the probe,
give the recording to a renamed fictif_replay, and record the replay: each
replayed reading is one the circuit gave within a sample step of that time;
with loop = no the last values hold after the end, with loop = yes the
charge starts again.

usage: replay_charge_test.py --work DIR --replay LIBRARY -- PROBE... RC_LIBRARY
"""
import argparse
import csv
import os
import shutil
import subprocess
import sys

EVERY = 0.05  # s, the recording's sample step


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def record(probe, library, csv_path, seconds, calls):
    done = subprocess.run(probe + ["record", library, "--every", str(int(EVERY * 1000)), "--for", str(seconds),
                                   "--csv", csv_path] + calls, capture_output=True, text=True)
    if done.returncode != 0:
        fail("record %s exited with %d: %s%s" % (library, done.returncode, done.stdout, done.stderr))
    with open(csv_path, newline="", encoding="utf-8") as f:
        table = list(csv.reader(f))
    title, header, body = table[0], table[1], table[2:]
    # Every row, a change's too: its readings, just after the change, are
    # samples the replay plays back like the others.
    changes = header[-1] == "change"
    rows = [(float(r[0]), [float(v) for v in r[1:len(r) - (1 if changes else 0)]]) for r in body]
    return title, header, rows


def replay_folder(work, name, replay, recording, loop):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    base = os.path.basename(replay)
    copy = os.path.join(folder, ("lib" + name + ".so") if base.startswith("lib") else (name + ".dll"))
    shutil.copy(replay, copy)
    shutil.copy(recording, os.path.join(folder, "session.csv"))
    with open(os.path.join(folder, name + ".ini"), "w") as f:
        f.write("[replay]\nfile = session.csv\nloop = %s\n" % ("yes" if loop else "no"))
    return copy


def value_near(rows, t, column, within):
    """The values the circuit gave within `within` s of t."""
    return [v[column] for s, v in rows if t - within <= s <= t + within]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("command", nargs="+", help="the probe (with its emulator), then the RC library")
    args = parser.parse_args()
    *probe, rc = args.command
    os.makedirs(args.work, exist_ok=True)

    # The bench: a charge to 5 V, the switch opened at 1 s.
    recorded = os.path.join(args.work, "bench.csv")
    title, header, bench = record(probe, rc, recorded, 2, ["stdsad", "0", "5", "stdsb", "0", "1", "stdead", "1",
                                                           "stdead", "2", "stdeb", "0", "then", "stdsb", "0", "0",
                                                           "at", "1"])
    if title != ["Circuit RC"] or len(bench) < 30:
        fail("the bench's recording: title %r, %d rows" % (title, len(bench)))
    end = bench[-1][0]
    calls = ["stdead", "1", "stdead", "2", "stdeb", "0"]

    # Played once: within a sample step of the recorded curve, then the
    # last values held. The replay's time runs from its first call, the
    # probe's reading of the names, a moment before its first sample: on a
    # slow build (a sanitizer's) that moment may pass a step, so the replay
    # may be ahead of the probe's clock as well as behind.
    _, replay_header, played = record(probe, replay_folder(args.work, "once", args.replay, recorded, False),
                                      os.path.join(args.work, "once.csv"), 3, calls)
    if replay_header[1:] != header[1:-1]:
        fail("the replay's columns %r are not the recording's %r" % (replay_header[1:], header[1:-1]))
    for t, values in played:
        for c, v in enumerate(values):
            if t <= end - EVERY:
                near = value_near(bench, t, c, 2.5 * EVERY)
                if v not in near:
                    fail("at %.3f s the replay reads %r in column %d, not one of %r" % (t, v, c, near))
            elif t >= end + EVERY and v != bench[-1][1][c]:
                fail("at %.3f s, after the end, the replay reads %r, not the last value %r" % (t, v, bench[-1][1][c]))

    # Looped: after the end the charge starts again, with u_C back near 0.
    _, _, looped = record(probe, replay_folder(args.work, "looped", args.replay, recorded, True),
                          os.path.join(args.work, "looped.csv"), 3, calls)
    again = [v[0] for t, v in looped if end + 2 * EVERY <= t <= end + 0.3]
    if not again or max(again) > bench[int(0.4 / EVERY)][1][0]:
        fail("looped, u_C after the end is %r: not the start of the charge again" % again)
    print("ok: %d samples replayed once, %d looped" % (len(played), len(looped)))


if __name__ == "__main__":
    main()
