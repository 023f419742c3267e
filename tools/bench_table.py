#!/usr/bin/env python3
"""Prints the Markdown tables of the README's performance section from the
JSON results of one day in bench/results/ (tools/bench.sh writes them):
  tools/bench_table.py [DATE]"""
import glob
import json
import os
import sys

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench", "results")
date = sys.argv[1] if len(sys.argv) > 1 else sorted(os.path.basename(p)[:10] for p in glob.glob(os.path.join(here, "*.json")))[-1]


def load(name):
    path = os.path.join(here, f"{date}-{name}.json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        data = json.load(f)
    return data, {c["case"]: c for c in data["cases"]}


targets = [t for t in ("linux", "win32", "win64") if load(t)]
now = {t: load(t) for t in targets}
before = {t: load(t + "-before") for t in targets}
instr, instr_before = load("linux-instructions"), load("linux-instructions-before")
cpu = now[targets[0]][0]["cpu"]
print(f"Measured {date} on {cpu}, one core; ns per call, and the ratio to the baseline measured in the same run.\n")

ops = [c["case"] for c in now[targets[0]][0]["cases"] if not c["case"].startswith(("empty", "peer")) and " " not in c["case"]]
header = "| operation | " + " | ".join(f"{t} ns (before) | {t} ratio" for t in targets)
if instr:
    header += " | instructions (before) | instr. ratio"
print(header + " |")
print("|---" * (1 + 2 * len(targets) + (2 if instr else 0)) + "|")
for op in ops:
    row = [f"`{op}`"]
    for t in targets:
        c = now[t][1][op]
        b = before[t][1].get(op) if before[t] else None
        row.append(f"{c['value']:.1f} ({b['value']:.1f})" if b else f"{c['value']:.1f}")
        base = c["baseline"]
        row.append(f"{c['ratio']:.2f} of {'peer' if base.startswith('peer') else 'empty'}")
    if instr:
        c = instr[1][op]
        b = instr_before[1].get(op) if instr_before else None
        row.append(f"{c['value']:.0f} ({b['value']:.0f})" if b else f"{c['value']:.0f}")
        row.append(f"{c['ratio']:.2f}")
    print("| " + " | ".join(row) + " |")

print("\nInput growth, `stdsadstr(\"0\", text)`: cost per character beyond a one-character text.\n")
print("| text | " + " | ".join(f"{t} ns/char (before)" for t in targets) + (" | instructions/char (before)" if instr else "") + " |")
print("|---" * (1 + len(targets) + (1 if instr else 0)) + "|")
for kind in ("digits", "spaces", "garbage"):
    for n in (10, 100, 10000, 1000000):
        name = f"stdsadstr {kind} {n}"
        row = [f"{kind}, {n} characters"]
        for t in targets:
            c, b = now[t][1][name], (before[t][1].get(name) if before[t] else None)
            row.append(f"{c['per_character']:.2f} ({b['per_character']:.2f})" if b else f"{c['per_character']:.2f}")
        if instr:
            c, b = instr[1][name], (instr_before[1].get(name) if instr_before else None)
            row.append(f"{c['per_character']:.2f} ({b['per_character']:.2f})" if b else f"{c['per_character']:.2f}")
        print("| " + " | ".join(row) + " |")
