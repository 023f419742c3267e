#!/usr/bin/env python3
"""fictif-probe record on the RC device: the CSV of a charge over 3 time
constants gives back the time constant, in the plain style and in a French
spreadsheet's; the SVG of a handout (title, dashes, the switch's steps,
the logic input in a lane of its own, marks' labels clear of the lines,
guide lines) renders as a picture.

usage: record_charge_test.py --rsvg-convert PATH --work DIR -- PROBE... LIBRARY
"""
import argparse
import csv
import math
import os
import re
import struct
import subprocess
import sys

E = 5.0  # V, the generator's voltage during the charge
TAU = 10e3 * 100e-6  # s, R C


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def fitted_time_constant(rows):
    """tau from u_C = E (1 - e^(-t/tau)): ln(1 - u/E) is a line of slope -1/tau.
    The intercept is free: the switch closes a moment before t = 0's sample."""
    points = [(t, math.log(1 - u / E)) for t, u in rows if 0.05 * E < u < 0.95 * E]
    if len(points) < 20:
        fail("only %d samples during the charge" % len(points))
    n = len(points)
    mean_t = sum(t for t, _ in points) / n
    mean_y = sum(y for _, y in points) / n
    slope = sum((t - mean_t) * (y - mean_y) for t, y in points) / sum((t - mean_t) ** 2 for t, _ in points)
    return -1 / slope


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail("%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def numbers(text, *names):
    return [float(re.search(r'\b%s="(-?[0-9.]+)"' % name, text).group(1)) for name in names]


def lane_fault(svg):
    """The logic input in a lane of its own under the plot: low, then high
    from where u_C passes 2.5 V (at t = ln 2 = 0.69 s), between the time
    axis's ticks 0.5 and 1.0."""
    plot = re.search(r'<rect [^>]*fill="none" stroke="black"[^>]*/>', svg)
    lane = re.search(r'<g class="lane">(.*?)</g>', svg, re.S)
    if not plot or not lane or "uC \u00e0 2,5 V ou plus<" not in lane.group(1):
        return "the logic input has no lane of its own"
    _, plot_y, _, plot_h = numbers(plot.group(0), "x", "y", "width", "height")
    lane_y, = numbers(re.search(r"<rect [^>]*>", lane.group(1)).group(0), "y")
    if lane_y < plot_y + plot_h:
        return "the logic input's lane is not under the plot"
    path = re.search(r'<path class="levels"[^>]* d="([^"]*)"', lane.group(1))
    points = [tuple(map(float, p.split(","))) for p in re.findall(r"[ML](-?[0-9.]+,-?[0-9.]+)", path.group(1))] if path else []
    levels = sorted({y for _, y in points})
    if len(levels) != 2 or points[0][1] != levels[1]:
        return "the logic input's levels %r do not start low and rise" % levels
    rise = next(a[0] for a, b in zip(points, points[1:]) if a[0] == b[0] and b[1] < a[1])
    ticks = {t: float(x) for x, t in re.findall(r'<text x="([0-9.]+)" y="[0-9.]+" text-anchor="middle">([0-9.]+)</text>', svg)}
    if not ticks.get("0.5", 1e9) < rise < ticks.get("1.0", -1e9):
        return "the logic input rises at x = %g, not between the ticks 0.5 and 1.0 %r" % (rise, ticks)
    return None


def crosses(box, a, b):
    """Whether the segment from a to b passes through box (left, top,
    right, bottom)."""
    low, high = 0.0, 1.0
    (x0, y0), (x1, y1) = a, b
    for p, q in ((x0 - x1, x0 - box[0]), (x1 - x0, box[2] - x0), (y0 - y1, y0 - box[1]), (y1 - y0, box[3] - y0)):
        if p == 0:
            if q < 0:
                return False
        elif p < 0:
            low = max(low, q / p)
        else:
            high = min(high, q / p)
    return low <= high


def labels_fault(svg, lines):
    """The marks' labels, each on the white ground drawn under it: no line
    of a reading passes through them."""
    for label in ("3.16 V", "t = 1 s"):
        ground = re.search(r'(<rect [^>]*fill="white" fill-opacity="[0-9.]+"/>)\n<text [^>]*>%s</text>' % re.escape(label), svg)
        if not ground:
            return "the label %r has no ground of its own" % label
        x, y, w, h = numbers(ground.group(1), "x", "y", "width", "height")
        for _, _, points in lines:
            line = [tuple(map(float, p.split(","))) for p in points.split()]
            if any(crosses((x, y, x + w, y + h), a, b) for a, b in zip(line, line[1:])):
                return "a reading's line passes through the label %r" % label
    return None


def charge_fault(probe, library, csv_path, svg_path):
    """Records the charge and checks its CSV and SVG: what is wrong, or None."""
    record = probe + ["record", library, "--every", "50", "--for", "3", "--csv", csv_path, "--svg", svg_path,
                      "--title", "Charge d'un condensateur", "--mark", "y=3.16", "--mark", "x=1",
                      "stdsad", "0", str(E), "stdsb", "0", "1", "stdead", "1", "stdead", "2", "stdeb", "0",
                      "then", "stdsb", "0", "0", "at", "2.5", "then", "stdsb", "0", "1", "at", "2.5"]
    done = subprocess.run(record, capture_output=True, text=True)
    if done.returncode != 0:
        return "record exited with %d: %s%s" % (done.returncode, done.stdout, done.stderr)

    with open(csv_path, newline="", encoding="utf-8") as f:
        table = list(csv.reader(f))
    # The device's title on a line of its own, then each reading's call and
    # its channel's name; the logic input's name has a comma: its field is
    # quoted. The changes are rows of their own, with their calls.
    title, header = table[0], table[1]
    if title != ["Circuit RC"]:
        return "title line %r" % title
    if header != ["t (s)", "stdead(1) tension uC du condensateur (0 \u00e0 10 V)",
                  "stdead(2) tension uR de la r\u00e9sistance (-10 \u00e0 10 V)",
                  "stdeb(0) uC \u00e0 2,5 V ou plus", "change"]:
        return "header %r" % header
    changes = [(r[0], r[-1]) for r in table[2:] if r[-1]]
    if [c for _, c in changes] != ["stdsad(0, %s) stdsb(0, 1)" % E, "stdsb(0, 0)", "stdsb(0, 1)"]:
        return "changes %r" % changes
    body = [r for r in table[2:] if not r[-1]]
    if len(body) != 61:
        return "%d samples, not 61 (every 50 ms over 3 s)" % len(body)
    rows = [(float(r[0]), float(r[1])) for r in body]
    if any(b[0] <= a[0] for a, b in zip(rows, rows[1:])):
        return "times do not increase"
    # u_R is read a moment after u_C, while u_C moves at most E/tau = 5 V/s.
    for (t, u_c), r in zip(rows, body):
        if abs(u_c + float(r[2]) - E) > 0.01:
            return "u_C + u_R is not E at t = %s" % t
        if abs(u_c - 2.5) > 0.01 and r[3] != ("1" if u_c > 2.5 else "0"):
            return "the logic input reads %s with u_C = %s V" % (r[3], u_c)
    tau = fitted_time_constant(rows)
    print("fitted tau = %.4f s" % tau)
    if abs(tau - TAU) > 0.05 * TAU:
        return "tau %.4f s is not within 5 %% of %.1f s" % (tau, TAU)

    with open(svg_path, encoding="utf-8") as f:
        svg = f.read()
    # The axis is the analog readings' unit: the logic input has a lane.
    for text in (">Charge d'un condensateur<", ">t (s)<", ">voltage (V)<", ">tension uC du condensateur<",
                 ">3.16 V<", ">t = 1 s<"):
        if text not in svg:
            return "the SVG lacks %r" % text
    lines = re.findall(r'<polyline [^>]*stroke="([^"]+)"( stroke-dasharray="[^"]+")?[^>]* points="([^"]*)"', svg)
    if len(lines) != 2 or len({dash for _, dash, _ in lines}) != 2 or len({colour for colour, _, _ in lines}) != 2:
        return "the lines are not 2 of distinct colours and dashes: %r" % [(c, d) for c, d, _ in lines]
    fault = lane_fault(svg) or labels_fault(svg, lines)
    if fault:
        return fault
    # u_R falls by E when K opens and rises by E when it closes again, at
    # one instant: two points of one x, E apart on the plot's scale.
    points = [tuple(map(float, p.split(","))) for p in lines[1][2].split()]
    steps = [(a, b) for a, b in zip(points, points[1:]) if a[0] == b[0] and abs(a[1] - b[1]) > 50]
    if len(steps) < 3:  # at t = 0, and twice at 2.5 s
        return "u_R has %d vertical steps, not 3" % len(steps)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rsvg-convert", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("command", nargs="+", help="the probe (with its emulator), then the library")
    args = parser.parse_args()
    *probe, library = args.command
    os.makedirs(args.work, exist_ok=True)
    csv_path = os.path.join(args.work, "charge.csv")
    svg_path = os.path.join(args.work, "charge.svg")
    png_path = os.path.join(args.work, "charge.png")
    for path in (csv_path, svg_path, png_path, os.path.join(args.work, "french.csv"),
                 os.path.join(args.work, "volts.svg")):
        if os.path.exists(path):
            os.remove(path)

    # The sampled times and the reading of u_R just after u_C assume the probe
    # ran when it asked to: a machine busy enough to hold it back for a
    # sample's period gives two samples at one printed time. The charge is
    # recorded up to 3 times; every check must hold on one record.
    for attempt in range(3):
        fault = charge_fault(probe, library, csv_path, svg_path)
        if fault is None:
            break
        print("attempt %d: %s" % (attempt + 1, fault))
    else:
        fail(fault)

    # The style of a French spreadsheet: ";", decimal commas, a byte-order
    # mark, 6 significant digits.
    # Columns of one unit label the axis by it.
    french_path = os.path.join(args.work, "french.csv")
    volts_path = os.path.join(args.work, "volts.svg")
    done = subprocess.run(probe + ["record", library, "--every", "50", "--for", "1", "--csv", french_path,
                                   "--svg", volts_path, "--csv-style", "excel-fr", "stdsad", "0", str(E),
                                   "stdsb", "0", "1", "stdead", "1", "stdead", "2"], capture_output=True, text=True)
    if done.returncode != 0:
        fail("record exited with %d: %s%s" % (done.returncode, done.stdout, done.stderr))
    with open(french_path, "rb") as f:
        if not f.read().startswith(b"\xef\xbb\xbfCircuit RC\r\nt (s);"):
            fail("the excel-fr CSV does not start with a byte-order mark, the title and 't (s);'")
    with open(french_path, newline="", encoding="utf-8-sig") as f:
        table = list(csv.reader(f, delimiter=";"))[1:]
    if table[0] != ["t (s)", "stdead(1) tension uC du condensateur (0 \u00e0 10 V)",
                    "stdead(2) tension uR de la r\u00e9sistance (-10 \u00e0 10 V)", "change"] \
            or len(table) != 23:
        fail("excel-fr: header %r, %d lines" % (table[0], len(table)))
    table = [table[0]] + [r[:-1] for r in table[1:] if not r[-1]]
    with open(volts_path, encoding="utf-8") as f:
        if ">voltage (V)<" not in f.read():
            fail("the axis of two readings in volts is not labelled voltage (V)")
    for t, u_c, _ in table[1:]:
        number = re.fullmatch(r"-?([0-9]+)(?:,([0-9]+))?(?:e[-+][0-9]+)?", u_c)
        if not number or len((number.group(1) + (number.group(2) or "")).lstrip("0")) > 6:
            fail("excel-fr: %r is not at most 6 significant digits with a decimal comma" % u_c)
        # The charge starts with K's write, at t = 0 or, on a loaded
        # machine, a little later: u_C may lag; it leads only by the moment
        # between the sample's time and its reading.
        charged = lambda seconds: E * (1 - math.exp(-max(seconds, 0) / TAU))
        seconds, volts = float(t.replace(",", ".")), float(u_c.replace(",", "."))
        if not charged(seconds - 0.25) - 1e-4 <= volts <= charged(seconds + 0.02):
            fail("excel-fr: u_C = %s at t = %s" % (u_c, t))

    done = subprocess.run([args.rsvg_convert, "-o", png_path, svg_path], capture_output=True, text=True)
    if done.returncode != 0:
        fail("rsvg-convert exited with %d: %s" % (done.returncode, done.stderr))
    width, height = png_size(png_path)
    size = os.path.getsize(png_path)
    print("PNG %d x %d, %d bytes" % (width, height, size))
    if not (600 <= width <= 1000 and 400 <= height <= 700 and size > 10000):
        fail("the PNG is %d x %d, %d bytes: not the plot" % (width, height, size))
    print("ok")


if __name__ == "__main__":
    main()
