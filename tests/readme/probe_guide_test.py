#!/usr/bin/env python3
"""Whether docs/probe.md and `fictif-probe --help` say the same: every
command of the usage has a section "## COMMAND" in the guide; every option
that `fictif-probe COMMAND --help` gives in that command's usage is named in
its section (or in "## Every command", for the options every command takes);
every option of `fictif-probe --help` is named in the guide, and every option
the guide names is one the probe lists; the exit statuses are the same;
and every topic that `fictif-probe check --exercise-outputs LIBRARY` reports
has its row in the table of "## check". Each difference is printed with
where it is missing.

usage: probe_guide_test.py --probe PROGRAM [--emulator PROGRAM] --guide docs/probe.md
                           [--library DRIVER]
"""
import argparse
import re
import subprocess
import sys

OPTION = re.compile(r"--[a-z][a-z0-9-]*")
COMMON = "Every command"


def run_help(command, *words):
    done = subprocess.run(command + list(words) + ["--help"], capture_output=True, text=True,
                          errors="replace", timeout=60, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit("FAIL: %s --help exits %d\n%s" % (" ".join(["fictif-probe"] + list(words)), done.returncode,
                                                    done.stdout + done.stderr))
    return done.stdout


def usage_blocks(help_text):
    """{command: the text of its usage lines} from the usage at the top."""
    blocks, current = {}, None
    for line in help_text.splitlines():
        form = re.match(r"^(?:usage:)?\s+fictif-probe \[?([a-z][a-z-]*)\]?", line) or \
            re.match(r"^usage: fictif-probe \[?([a-z][a-z-]*)\]?", line)
        if form:
            current = form.group(1)
            blocks[current] = line
        elif current and line.startswith("  ") and line.strip().startswith(("[", "--", "OP", "LIB")):
            blocks[current] += "\n" + line
        else:
            current = None
    return blocks


def sections(guide):
    """{heading: text} of the guide's "## " sections."""
    found, heading = {}, None
    for line in guide.splitlines():
        if line.startswith("## "):
            heading = line[3:].strip()
            found[heading] = ""
        elif heading:
            found[heading] += line + "\n"
    return found


def exit_statuses(text):
    return set(re.findall(r"\b(\d+) [a-z]", text))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--guide", required=True)
    parser.add_argument("--library")
    args = parser.parse_args()
    probe = ([args.emulator] if args.emulator else []) + [args.probe]
    with open(args.guide, encoding="utf-8") as f:
        guide = f.read()
    by_heading = sections(guide)
    failures = []

    main_help = run_help(probe)
    commands = usage_blocks(main_help)
    if not commands:
        sys.exit("FAIL: no command in the usage of fictif-probe --help:\n" + main_help)
    common = set()
    for line in main_help.splitlines():
        if "options of every command" in line or line.strip().startswith("--help"):
            common |= set(OPTION.findall(line))
    for option in sorted(common):
        if option not in OPTION.findall(by_heading.get(COMMON, "")):
            failures.append("fictif-probe --help gives %s to every command, but docs/probe.md does not name it "
                            "in its section \"## %s\"" % (option, COMMON))

    for command in commands:
        if command not in by_heading:
            failures.append("fictif-probe --help lists the command %s, but docs/probe.md has no section \"## %s\""
                            % (command, command))
            continue
        own_help = run_help(probe, command)
        blocks = usage_blocks(own_help)
        others = [c for c in blocks if c != command]
        # A help of the command's own gives only its options; the whole
        # usage gives each command's in its usage lines.
        options = set(OPTION.findall(own_help if not others else blocks.get(command, "")))
        named = set(OPTION.findall(by_heading[command])) | set(OPTION.findall(by_heading.get(COMMON, "")))
        for option in sorted(options - named):
            failures.append("fictif-probe %s --help lists %s, but docs/probe.md does not name it in its section "
                            "\"## %s\"" % (command, option, command))

    listed = set(OPTION.findall(main_help))
    for command in commands:
        listed |= set(OPTION.findall(run_help(probe, command)))
    for heading, text in by_heading.items():
        for option in sorted(set(OPTION.findall(text)) - listed):
            failures.append("docs/probe.md names %s in its section \"## %s\", but fictif-probe --help lists no "
                            "such option" % (option, heading))
    for option in sorted(set(OPTION.findall(main_help)) - set(OPTION.findall(guide))):
        failures.append("fictif-probe --help lists %s, but docs/probe.md does not name it" % option)

    said = main_help[main_help.find("Exit status"):] if "Exit status" in main_help else ""
    in_help = exit_statuses(said)
    in_guide = set(re.findall(r"^- (\d+):", by_heading.get("Exit status", ""), re.M))
    if not in_help:
        failures.append("fictif-probe --help gives no exit status")
    for status in sorted(in_help - in_guide):
        failures.append("fictif-probe --help gives the exit status %s, but docs/probe.md's \"## Exit status\" "
                        "has no \"- %s:\"" % (status, status))
    for status in sorted(in_guide - in_help):
        failures.append("docs/probe.md's \"## Exit status\" gives %s, but fictif-probe --help does not" % status)

    if args.library:
        done = subprocess.run(probe + ["check", "--exercise-outputs", "--hostile-outputs", args.library],
                              capture_output=True, text=True, errors="replace", timeout=120,
                              stdin=subprocess.DEVNULL)
        topics = re.findall(r"^(?:ok|FAIL|--) +([a-z][a-z ]*):", done.stdout, re.M)
        if not topics:
            failures.append("fictif-probe check reported no topic:\n" + done.stdout + done.stderr)
        rows = set(re.findall(r"^\| `([^`]+)` \|", by_heading.get("check", ""), re.M))
        for topic in topics:
            if topic not in rows:
                failures.append("fictif-probe check reports the topic \"%s\", but the table of docs/probe.md's "
                                "section \"## check\" has no row \"| `%s` |\"" % (topic, topic))

    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("ok: %d commands, %d options, exit statuses %s" % (len(commands), len(listed),
                                                            ", ".join(sorted(in_help))))


if __name__ == "__main__":
    main()
