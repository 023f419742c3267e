"""Reads back the JUnit report of fictif-probe check: one test case per
line of the text report of the same run, failures with their details, and
the same names in the same order on a second run.

usage: junit_report_test.py REPORT_DIR LIBRARY... -- PROBE_COMMAND..."""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

separator = sys.argv.index("--")
report_dir, libraries, probe = sys.argv[1], sys.argv[2:separator], sys.argv[separator + 1:]
MARKS = {"ok    ": "ok", "FAIL  ": "failure", "--    ": "skipped"}


def check(library, report):
    run = subprocess.run(probe + ["check", "--junit", report, library], capture_output=True)
    if run.returncode != 1:
        sys.exit(f"{library}: exit status {run.returncode}, expected 1\n{run.stderr.decode()}")
    lines = [line for line in run.stdout.decode("utf-8").splitlines() if line[:6] in MARKS]
    suite = ElementTree.parse(report).getroot().find("testsuite")
    cases = suite.findall("testcase")
    problems = []
    if int(suite.get("tests")) != len(cases) or len(cases) != len(lines):
        problems.append(f"{len(cases)} test cases, tests=\"{suite.get('tests')}\", {len(lines)} findings")
    if int(suite.get("failures")) != sum(line.startswith("FAIL") for line in lines):
        problems.append(f"failures=\"{suite.get('failures')}\" does not count the failed findings")
    for line, case in zip(lines, cases):
        kind, detail = MARKS[line[:6]], line[6:].split(": ", 1)[1]
        outcome = next(iter(case), None)
        got = "ok" if outcome is None else outcome.tag
        if got != kind or (outcome is not None and outcome.get("message") != detail):
            problems.append(f"{line!r} is reported as {got} {outcome.get('message') if outcome is not None else ''!r}")
    names = [case.get("name") for case in cases]
    if len(set(names)) != len(names):
        problems.append("test case names repeat")
    if problems:
        sys.exit(f"{library}:\n  " + "\n  ".join(problems))
    return names


for i, library in enumerate(libraries):
    first = check(library, f"{report_dir}/report-{i}-a.xml")
    if check(library, f"{report_dir}/report-{i}-b.xml") != first:
        sys.exit(f"{library}: the test case names differ from one run to the next")
print(f"{len(libraries)} reports read back")
