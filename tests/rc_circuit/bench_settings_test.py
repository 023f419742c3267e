#!/usr/bin/env python3
"""The RC device's settings, as a teacher gives each bench its own: two
copies of the driver, each with its own .ini (one under its own name, one
renamed and reading its new name's .ini), give time constants within 2 %
of their own R C, fitted from a record of a charge; noise follows its
seeded sequence and readings their converter's bits, as this file's own
model of them computes; a bad value shows in the detail and its default
is used.

usage: bench_settings_test.py --work DIR PROBE... LIBRARY
"""
import argparse
import csv
import math
import os
import re
import shutil
import subprocess
import sys

E = 5.0  # V


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def bench(work, library, name, ini):
    """A copy of the driver named `name` in a folder of its own, with
    `ini` as its settings file."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    base = os.path.basename(library)
    elf = base.startswith("lib") and base.endswith(".so")
    copy = os.path.join(folder, ("lib%s.so" if elf else "%s.dll") % name)
    shutil.copyfile(library, copy)
    with open(os.path.join(folder, name + ".ini"), "w", newline="\r\n") as f:
        f.write(ini)
    return copy


def run(command):
    done = subprocess.run(command, capture_output=True, text=True, encoding="utf-8")
    if done.returncode != 0:
        fail("%s exited with %d: %s%s" % (command, done.returncode, done.stdout, done.stderr))
    return done.stdout


def calls(probe, library, *words):
    """The results of `call`, one per call, as the probe prints them."""
    out = run(probe + ["call", library] + list(words))
    return [line.split(" -> ", 1)[1] for line in out.splitlines() if " -> " in line]


def fitted_time_constant(probe, library, tau):
    """tau from a charge over 3 tau: ln(1 - u/E) is a line of slope -1/tau."""
    every = max(1, round(tau * 100))  # ms: about 300 samples over the charge
    out = run(probe + ["record", library, "--every", str(every), "--for", "%.3f" % (3 * tau),
                       "stdsad", "0", str(E), "stdsb", "0", "1", "stdead", "1"])
    # The title, the header, then the samples; the row of the writes at
    # t = 0 carries them in the last column.
    table = list(csv.reader(out.splitlines()))[2:]
    rows = [(float(r[0]), float(r[1])) for r in table if not r[-1]]
    points = [(t, math.log(1 - u / E)) for t, u in rows if 0.05 * E < u < 0.95 * E]
    if len(points) < 20:
        fail("only %d samples during the charge" % len(points))
    n = len(points)
    mean_t = sum(t for t, _ in points) / n
    mean_y = sum(y for _, y in points) / n
    slope = sum((t - mean_t) * (y - mean_y) for t, y in points) / sum((t - mean_t) ** 2 for t, _ in points)
    return -1 / slope


def noise_sequence(seed, count):
    """The device's noise: splitmix64, twelve multiples of 2^-49 in [0, 1)
    summed, less 6."""
    state, mask = seed, (1 << 64) - 1
    values = []
    for _ in range(count):
        total = 0.0
        for _ in range(12):
            state = (state + 0x9E3779B97F4A7C15) & mask
            z = state
            z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & mask
            z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & mask
            z ^= z >> 31
            total += (z >> 15) * 2.0 ** -49
        values.append(total - 6.0)
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("command", nargs="+", help="the probe (with its emulator), then the library")
    args = parser.parse_args()
    *probe, library = args.command
    os.makedirs(args.work, exist_ok=True)
    stem = re.sub(r"^lib|\.(so|dll)$", "", os.path.basename(library))

    # Two benches: the driver under its own name, and a renamed copy.
    for name, r, c in ((stem, 1000, 100e-6), ("bench_b", 4000, 50e-6)):
        copy = bench(args.work, library, name, "[circuit]\nR = %g      ; ohms\nC = %g\n" % (r, c))
        tau = fitted_time_constant(probe, copy, r * c)
        print("%s: R C = %g s, fitted tau = %.4f s" % (name, r * c, tau))
        if abs(tau - r * c) > 0.02 * r * c:
            fail("%s: tau %.4f s is not within 2 %% of R C = %g s" % (name, tau, r * c))

    # Noise: E = 3.3 V applied (K on), read three times.
    copy = bench(args.work, library, "noisy", "[circuit]\nnoise = 0.01\nseed = 7\n")
    got = calls(probe, copy, "stdsad", "0", "3.3", "stdsb", "0", "1", "stdead", "0", "stdead", "0", "stdead", "0")[2:]
    expected = [3.3 + 0.01 * g for g in noise_sequence(7, 3)]
    if [float(v) for v in got] != expected:
        fail("noisy readings %s, not %s" % (got, expected))

    # 8 bits over 0-10 V: 3.3 V is code 84 of 255.
    copy = bench(args.work, library, "coarse", "[circuit]\nbits = 8\n")
    got = calls(probe, copy, "stdsad", "0", "3.3", "stdsb", "0", "1", "stdead", "0", "stdea", "0")[2:]
    if got != [repr(84 * 10.0 / 255), "1349"]:
        fail("8-bit readings %s" % got)

    # Bad values: each named in the detail, and its default used (R C = 1 s:
    # after 10 ms u_C is far below what R = 1 ohm would give).
    copy = bench(args.work, library, "bad", "[circuit]\nR = douze\nC = 0\nbits = 31\n")
    detail = calls(probe, copy, "stddetail")[0]
    for problem in ("bad.ini:2: R: not a number", "bad.ini:3: C: not within 1e-12 to 1000: the default is used",
                    "bad.ini:4: bits: not within 0 to 30: the default is used"):
        if problem not in detail:
            fail("the detail %s does not say %r" % (detail, problem))
    print("ok")


if __name__ == "__main__":
    main()
