#!/usr/bin/env python3
"""Writes bench/README.md, the tables of every benchmark row, from the newest
JSON results of each target in bench/results/ (tools/bench.sh and
tools/instruction-counts.sh write them):
  tools/bench_table.py [OUTPUT]   (OUTPUT "-" prints the page instead)"""
import glob
import json
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
results = os.path.join(root, "bench", "results")
output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "bench", "README.md")


def newest(name):
    """The newest results named DATE-name.json, as (date, cases by name), or None."""
    pattern = re.compile(r"^(\d{4}-\d\d-\d\d)-" + re.escape(name) + r"\.json$")
    found = sorted(m.group(1) for m in (pattern.match(os.path.basename(p)) for p in glob.glob(os.path.join(results, "*.json"))) if m)
    if not found:
        return None
    with open(os.path.join(results, f"{found[-1]}-{name}.json")) as f:
        data = json.load(f)
    return found[-1], data, {c["case"]: c for c in data["cases"]}


def ratios(c):
    """A case's ratios to its baselines, as the table shows them."""
    text = f"{c['ratio']:.2f} of {'peer' if c['baseline'].startswith('peer') else 'empty'}"
    if "also_ratio" in c:
        text += f", {c['also_ratio']:.2f} of C++"
    return text


def guard_ratio(cases):
    """The guard's own cost in empty calls, or "not measured"."""
    if "guarded stdrsa" not in cases or "unguarded stdrsa" not in cases:
        return "not measured"
    guarded, unguarded = cases["guarded stdrsa"], cases["unguarded stdrsa"]
    empty = cases[guarded["baseline"]]["value"]
    return f"{(guarded['value'] - unguarded['value']) / empty:.1f}"


targets = [t for t in ("linux", "win32", "win64") if newest(t)]
timed = {t: newest(t) for t in targets}
instr = newest("linux-instructions")
lines = []
say = lines.append

say("# Benchmark results\n")
say("Made by `tools/bench_table.py` from the newest results in `results/`; the")
say("guide `docs/performance.md` says how they are measured.\n")
for t in targets:
    say(f"- {t}: measured {timed[t][0]} on {timed[t][1]['cpu']}, one core, ns per call.")
if instr:
    say(f"- instructions: counted {instr[0]} by callgrind on the linux build.")
say("\nEach ratio is to a baseline measured in the same run: the empty function of the")
say("same signature, or for the text flavour its two peers, the C runtime's atof and")
say("sprintf (\"peer\") and the C++ library's from_chars and to_chars (\"C++\"). Below 1 is")
say("faster.\n")

ops = [c["case"] for c in timed[targets[0]][1]["cases"] if not c["case"].startswith(("empty", "peer")) and " " not in c["case"]]
columns = [f"{t} ns | {t} ratio" for t in targets] + (["instructions | instr. ratio"] if instr else [])
say("| operation | " + " | ".join(columns) + " |")
say("|---" * (1 + 2 * len(columns)) + "|")
for op in ops:
    row = [f"`{op}`"]
    for t in targets:
        c = timed[t][2][op]
        row.append(f"{c['value']:.1f}")
        row.append(ratios(c))
    if instr:
        c = instr[2][op]
        row += [f"{c['value']:.0f}", ratios(c)]
    say("| " + " | ".join(row) + " |")

# The cases beside the operations: harder numbers, the RC circuit's reading
# and the kit's guard.
others = [(name, what) for name, what in (
    ("stdsadstr -FLT_MAX", "`stdsadstr(\"0\", \"-3.4028234e38\")`, an exponent beyond the exact powers of ten"),
    ("stdsadstr 0.1", "`stdsadstr(\"0\", \"0.1\")`, a value no double holds"),
    ("rc stdead", "the RC circuit's `stdead(1)`: clock, exponential, lock and guard"),
    ("guarded stdrsa", "a guarded read-back (the kit's scaling test device)"),
    ("unguarded stdrsa", "the same read-back without the guard"),
) if name in timed[targets[0]][2]]
if others:
    say("\nOther cases, each against its baselines in the same run.\n")
    say("| case | " + " | ".join(columns) + " |")
    say("|---" * (1 + 2 * len(columns)) + "|")
    for name, what in others:
        row = [what]
        for t in targets:
            c = timed[t][2].get(name)
            row += [f"{c['value']:.1f}", ratios(c)] if c else ["", ""]
        if instr:
            c = instr[2].get(name)
            row += [f"{c['value']:.0f}", ratios(c)] if c else ["", ""]
        say("| " + " | ".join(row) + " |")
    say("\nThe guard alone, the guarded read-back less the unguarded one, in empty calls:")
    say(", ".join(f"{t} {guard_ratio(timed[t][2])}" for t in targets) + ".")

say("\nInput growth, `stdsadstr(\"0\", text)`: cost per character beyond a one-character text.\n")
say("| text | " + " | ".join(f"{t} ns/char" for t in targets) + (" | instructions/char" if instr else "") + " |")
say("|---" * (1 + len(targets) + (1 if instr else 0)) + "|")
for kind in ("digits", "spaces", "garbage"):
    for n in (10, 100, 10000, 1000000):
        name = f"stdsadstr {kind} {n}"
        row = [f"{kind}, {n} characters"] + [f"{timed[t][2][name]['per_character']:.2f}" for t in targets]
        if instr:
            row.append(f"{instr[2][name]['per_character']:.2f}")
        say("| " + " | ".join(row) + " |")

page = "\n".join(lines) + "\n"
if output == "-":
    sys.stdout.write(page)
else:
    with open(output, "w") as f:
        f.write(page)
    print(f"wrote {os.path.relpath(output)}")
