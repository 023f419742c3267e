"""fictif-probe check on a device whose outputs stand at non-zero values and
keep them from one load of the driver to the next (write_logging_driver.c):
without --exercise-outputs no write is made at all; with it, an output is
written only with what it read back or a value of --output-range, the
outputs end as they began, the one whose read-back gives no answer is never written, and
so too when a read-back hangs in the middle of the outputs topic.

usage: output_safety_test.py WORK_DIR LIBRARY -- PROBE_COMMAND..."""
import os
import subprocess
import sys

separator = sys.argv.index("--")
work_dir, library, probe = sys.argv[1], sys.argv[2], sys.argv[separator + 1:]
INITIAL = "1.5 0.75 3 1 0\n"  # ao0, ao1, ao2 (V), relay 0, relay 1
problems = []


def run(case, options, environment=None):
    folder = os.path.join(work_dir, case)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "fixture_state.txt"), "w") as state:
        state.write(INITIAL)
    writes_file = os.path.join(folder, "fixture_writes.txt")
    if os.path.exists(writes_file):
        os.remove(writes_file)
    run = subprocess.run(probe + ["check"] + options + [library], capture_output=True, cwd=folder,
                         env=dict(os.environ, **(environment or {})))
    report = run.stdout.decode("utf-8", "replace")
    if run.returncode not in (0, 1) or "checking " not in report:
        problems.append(f"{case}: exit status {run.returncode}\n{report}{run.stderr.decode('utf-8', 'replace')}")
    writes = open(writes_file).read().splitlines() if os.path.exists(writes_file) else []
    with open(os.path.join(folder, "fixture_state.txt")) as state:
        final = state.read()
    return report, writes, final


def same(a, b):
    return [float(x) for x in a.split()] == [float(x) for x in b.split()]


for case, options in (("default", []), ("read_only", ["--read-only"])):
    report, writes, final = run(case, options)
    if writes:
        problems.append(f"{case}: {len(writes)} writes without --exercise-outputs, first {writes[0]}")
    if "--    outputs: not checked: writes outputs (--exercise-outputs)" not in report:
        problems.append(f"{case}: the outputs topic does not say it wrote nothing\n{report}")

for case, environment in (("exercised", {}), ("hang", {"FIXTURE_HANG": "1"})):
    report, writes, final = run(case, ["--exercise-outputs", "--output-range", "0,5", "--timeout", "0.5"], environment)
    if not same(final, INITIAL):
        problems.append(f"{case}: the outputs ended at {final.strip()}, not {INITIAL.strip()}\n{report}")
    if not any("(1, 2.5)" in w for w in writes):
        problems.append(f"{case}: no write within --output-range: {writes}")
    # Every topic writes an existing output only with what it read back or
    # a value of the range: the calling-convention topic (32-bit Windows)
    # included, whose calls of writes go to no output.
    if "stdsa(0, 1)" in writes:
        problems.append(f"{case}: wrote stdsa(0, 1), neither a read-back (1500) nor a value of --output-range")
    if any("(2," in w for w in writes):
        problems.append(f"{case}: wrote the output whose read-back gave no answer: {[w for w in writes if '(2,' in w]}")
    if "not saved, so never written: stdrsa(2), stdrsad(2) gave no answer" not in report:
        problems.append(f"{case}: the report does not name the outputs it could not save\n{report}")
    if "ok    restore: restored: " not in report:
        problems.append(f"{case}: the outputs are not said to be restored\n{report}")
    if case == "hang" and "FAIL  output: stdrsad(1) did not return within 0.5 s" not in report:
        problems.append(f"{case}: the hang is not reported\n{report}")

if problems:
    sys.exit("\n".join(problems))
print("the outputs were left alone, then put back")
