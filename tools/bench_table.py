#!/usr/bin/env python3
"""Writes the tables of measured costs and sizes from the newest results of
each kind in bench/results/ (tools/bench.sh, tools/instruction-counts.sh,
tools/bench-drivers.sh and tools/record_sizes.py write them): bench/README.md,
every benchmark row, and the measured part of docs/performance.md, between
its two marker lines, which the guide's prose refers to:
  tools/bench_table.py [OUTPUT]   (OUTPUT: bench/README.md's place; "-" prints
                                   both pages instead)
  tools/bench_table.py --check    (writes nothing; exit status 1, naming the
                                   page, when a page is not what it would write)"""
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


# The guide's measured part: a summary of the rows above, the drivers' own
# paths and the sizes, each with the date and machine it was measured on.
def stem(op):
    return op[3:] if op.startswith("std") else op[1:]


def google(name):
    """The newest Google Benchmark results of bench/results/DATE-linux-NAME.json,
    as (date, machine, {case: the best ns per call over the repetitions}), or None."""
    pattern = re.compile(r"^(\d{4}-\d\d-\d\d)-linux-" + re.escape(name) + r"\.json$")
    found = sorted(m.group(1) for m in (pattern.match(os.path.basename(p)) for p in glob.glob(os.path.join(results, "*.json"))) if m)
    if not found:
        return None
    with open(os.path.join(results, f"{found[-1]}-linux-{name}.json")) as f:
        data = json.load(f)
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    best = {}
    for run in data["benchmarks"]:
        if run.get("run_type", "iteration") != "iteration":
            continue
        case = run["name"].split("/")[0]
        ns = run["real_time"] * scale[run.get("time_unit", "ns")]
        best[case] = min(best.get(case, ns), ns)
    context = data.get("context", {})
    machine = context.get("cpu") or f"{context.get('mhz_per_cpu', '?')} MHz"
    if "load_average" in context:
        machine += f" ({context.get('num_cpus', '?')} CPUs, load average {context['load_average']:.0f})"
    return found[-1], machine, best


def sizes():
    """The newest bench/results/DATE-sizes.json, or None."""
    found = sorted(glob.glob(os.path.join(results, "*-sizes.json")))
    if not found:
        return None
    with open(found[-1]) as f:
        return json.load(f)


def span(values, form="{:.2f}"):
    low, high = min(values), max(values)
    return form.format(low) if form.format(low) == form.format(high) else form.format(low) + "–" + form.format(high)


guide = []
put = guide.append
put("### Where and when it was measured\n")
for t in targets:
    put(f"- {t} calls: {timed[t][0]}, {timed[t][1]['cpu']}, one core (`tools/bench.sh`).")
if instr:
    put(f"- instructions: {instr[0]}, callgrind on the linux build (`tools/instruction-counts.sh`).")
drivers = {name: google(name) for name in ("link_hold_off_bench", "modbus_bench", "scripted_bench")}
for name, got in drivers.items():
    if got:
        put(f"- `{name}`: {got[0]}, {got[1]}, one core (`tools/bench-drivers.sh`).")
built = sizes()
if built:
    put(f"- sizes: {built['date'][:10]}, " + "; ".join(f"{p} {c}" for p, c in built["compilers"].items())
        + " (`tools/record_sizes.py`).")

ops_of = {
    "native operations, in empty calls of their signature": lambda s: not s.endswith(("str", "double")),
    "floating flavour, in empty calls of their signature": lambda s: s.endswith("double"),
}
put("\n### The flavours against their baselines\n")
put("Each cell spans the rows of `bench/README.md` it sums up: a ratio below 1 is faster")
put("than the baseline.\n")
columns = targets + (["instructions"] if instr else [])
put("| operations | " + " | ".join(columns) + " |")
put("|---" * (1 + len(columns)) + "|")
sources = [timed[t][2] for t in targets] + ([instr[2]] if instr else [])
for what, keep in ops_of.items():
    chosen = [op for op in ops if keep(stem(op))]
    put(f"| {what} | " + " | ".join(span([s[op]["ratio"] for op in chosen]) for s in sources) + " |")
text_values = [op for op in ops if stem(op).endswith("str") and not stem(op).startswith("n")]
put("| text value operations, times faster than `atof` + `sprintf` | "
    + " | ".join(span([1 / s[op]["ratio"] for op in text_values], "{:.1f}") for s in sources) + " |")
if instr:
    growth = instr[2]
    put("\nInstructions: `stdsadstr(\"0\", \"2.5\")` costs "
        f"{instr[2]['stdsadstr']['value']:.0f}, the call loop's included; each digit of a long text costs "
        f"{growth['stdsadstr digits 1000000']['per_character']:.2f} more, each leading space "
        f"{growth['stdsadstr spaces 1000000']['per_character']:.2f}, and text after the number "
        f"{growth['stdsadstr garbage 1000000']['per_character']:.2f}.")

# (what, its case, the baseline's name, its case) of each program's rows.
path_rows = {
    "link_hold_off_bench": [
        ("a call while an instrument's link holds off", "held_off_call", "an empty call", "empty_call")],
    "modbus_bench": [
        ("a Modbus call during the hold-off", "held_off_stdea", "an empty call", "empty_call"),
        ("a Modbus reading of one register on 127.0.0.1", "driver_stdea_read", "a bare libmodbus client's reading",
         "bare_libmodbus_read")],
    "scripted_bench": [
        ("a scripted reading, `rc_charge.lua`'s `stdead(1)`", "rc_charge.lua stdead(1)", "the C++ RC circuit's",
         "rc_circuit stdead(1)"),
        ("a script's call itself, a constant `stdead(1)`", "constant script stdead(1)", "an empty call",
         "empty std_empty_d_i"),
        ("the C++ RC circuit's `stdead(1)`", "rc_circuit stdead(1)", "an empty call", "empty std_empty_d_i")],
}
# Cases that results recorded before a rename name by their earlier name.
earlier_names = {"rc_circuit.lua stdead(1)": "rc_charge.lua stdead(1)"}
paths = []
for program, rows in path_rows.items():
    if not drivers[program]:
        continue
    best = {earlier_names.get(name, name): ns for name, ns in drivers[program][2].items()}
    for what, case, against, baseline in rows:
        if case in best and baseline in best:
            paths.append((f"{what} (`{program}`)", best[case], against, best[baseline]))
if paths:
    put("\n### The drivers' own paths\n")
    put("On the linux build, each beside its baseline in the same run.\n")
    put("| case | time | baseline | baseline's time | ratio |")
    put("|---|---|---|---|---|")
    for what, ns, against, base in paths:
        shown = (lambda v: f"{v / 1000:.1f} µs") if base >= 1000 else (lambda v: f"{v:.1f} ns")
        put(f"| {what} | {shown(ns)} | {against} | {shown(base)} | {ns / base:.2f} |")
put("\nThe kit's floating-point guard alone (a guarded read-back less the unguarded one),")
put("in empty calls: " + ", ".join(f"{t} {guard_ratio(timed[t][2])}" for t in targets) + ".")

if built:
    put("\n### Sizes\n")
    put("Bytes of each built file; the tests named hold the bounds the guides give.\n")
    presets = [p for p in ("linux", "win32", "win64") if p in built["compilers"]]
    put("| file | " + " | ".join(presets) + " | bound |")
    put("|---" * (2 + len(presets)) + "|")
    bounds = {"fictif": "under 64 KB on every target (`fictif_within_64_kb`)",
              "instrument": "under 160 KB on Windows (`kit_linked_within_160_kb`)"}
    names = {"fictif": "fictif", "rc_circuit": "the RC circuit", "fictif_lua": "the Lua driver",
             "fictif_modbus": "the Modbus driver", "instrument": "an instrument driver with the link, the settings "
             "and the trace (`kit_linked`, from the generator's template)"}
    for name in dict.fromkeys(s["file"] for s in built["sizes"]):
        by = {s["target"]: s["bytes"] for s in built["sizes"] if s["file"] == name}
        put(f"| {names.get(name, name)} | " + " | ".join(f"{by[p]:,}" if p in by else "" for p in presets)
            + f" | {bounds.get(name, '')} |")

BEGIN = "<!-- Written by tools/bench_table.py from bench/results/, to the end marker: run it, do not edit. -->"
END = "<!-- End of what tools/bench_table.py writes. -->"
guide_path = os.path.join(root, "docs", "performance.md")
with open(guide_path, encoding="utf-8") as f:
    text = f.read()
if BEGIN not in text or END not in text:
    sys.exit(f"bench_table.py: {os.path.relpath(guide_path)} lacks its marker lines:\n{BEGIN}\n{END}")
measured = "\n".join(guide) + "\n"
text = text[:text.index(BEGIN) + len(BEGIN)] + "\n\n" + measured + "\n" + text[text.index(END):]

if output == "--check":
    stale = []
    with open(os.path.join(root, "bench", "README.md"), encoding="utf-8") as f:
        if f.read() != page:
            stale.append("bench/README.md")
    with open(guide_path, encoding="utf-8") as f:
        if f.read() != text:
            stale.append("docs/performance.md (between its marker lines)")
    for name in stale:
        print(f"FAIL: {name} is not what tools/bench_table.py writes from bench/results/: run it")
    if stale:
        sys.exit(1)
    print("ok: bench/README.md and docs/performance.md are what tools/bench_table.py writes")
elif output == "-":
    sys.stdout.write(page + "\n" + measured)
else:
    with open(output, "w") as f:
        f.write(page)
    print(f"wrote {os.path.relpath(output)}")
    with open(guide_path, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"wrote {os.path.relpath(guide_path)}")
