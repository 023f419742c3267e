"""The JSON forms of fictif-probe parse as JSON, give numbers as numbers
and the probe's version, and bad input gives a JSON error object.

usage: json_forms_test.py VERSION LIBRARY MISSING_PATH DIRECTORY -- PROBE_COMMAND..."""
import json
import subprocess
import sys

separator = sys.argv.index("--")
version, library, missing, directory = sys.argv[1:separator]
probe = sys.argv[separator + 1:]
problems = []


def run(*args, status):
    done = subprocess.run(probe + list(args), capture_output=True)
    try:
        parsed = json.loads(done.stdout.decode("utf-8"))
    except ValueError as error:
        problems.append(f"{args}: not JSON ({error}): {done.stdout[:200]!r}")
        return {}
    if done.returncode != status:
        problems.append(f"{args}: exit status {done.returncode}, expected {status}")
    if parsed.get("probe_version") != version:
        problems.append(f"{args}: probe_version is {parsed.get('probe_version')!r}, not {version!r}")
    return parsed


panel = run("show", "--json", library, status=0)
inputs = panel.get("analog_inputs", [{}, {}])
for key, want in [("stdea", 3), ("stdead", 3.33), ("stdeadouble", 3.33), ("stdeadstr", "3.330000")]:
    got = inputs[1].get(key)
    if got != want or type(got) is not type(want):
        problems.append(f"show: channel 1 {key} is {got!r}, not {want!r}")
if panel.get("no_answers") != 0 or "device_message" not in panel or panel["device_message"] is not None:
    problems.append(f"show: no_answers {panel.get('no_answers')!r}, device_message {panel.get('device_message', 'absent')!r}")
report = run("check", "--json", library, status=0)
if report.get("conforms") is not True or not isinstance(report.get("failed"), int):
    problems.append(f"check: conforms {report.get('conforms')!r}, failed {report.get('failed')!r}")
for command in ["show", "check"]:
    for path, message in [(missing, "no such file"), (directory, "is a directory")]:
        error = run(command, "--json", path, status=2).get("error", "")
        if message not in error:
            problems.append(f"{command} {path}: error {error!r} does not say {message!r}")
error = run("check", "--json", "--tolerance", "x", library, status=2).get("error", "")
if "--tolerance" not in error:
    problems.append(f"a bad option: error {error!r}")
if problems:
    sys.exit("\n".join(problems))
print("JSON forms hold")
