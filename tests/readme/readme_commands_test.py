#!/usr/bin/env python3
"""The commands of the README and of the guides (docs/*.md), typed as a
reader types them: every `sh` block, file by file (the README first, then
the guides in the order of their names), runs in the project's folder (a scratch folder that links the project's
top-level entries, so that what a command writes lands there), with a
home folder of its own, and must exit with status 0 within a minute.

A block is not run only when the line before its fence says why:
    <!-- not run: needs the instrument attached -->
Each block's fate is printed.

usage: readme_commands_test.py --root PROJECT [--work DIR]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

NOT_RUN = re.compile(r"<!--\s*not run:\s*(.*?)\s*-->")


def blocks(readme):
    """(line number, reason not to run or None, text) of each sh block."""
    lines = readme.splitlines()
    found = []
    i = 0
    while i < len(lines):
        if lines[i].strip() != "```sh":
            i += 1
            continue
        start = i
        end = next((k for k in range(i + 1, len(lines)) if lines[k].strip().startswith("```")), len(lines))
        reason = None
        before = lines[start - 1] if start > 0 else ""
        if NOT_RUN.search(before):
            reason = NOT_RUN.search(before).group(1)
        found.append((start + 1, reason, "\n".join(lines[start + 1:end])))
        i = end + 1
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--work")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    work = os.path.abspath(args.work or os.path.join(root, "build", "readme"))
    shutil.rmtree(work, ignore_errors=True)
    place, home = os.path.join(work, "project"), os.path.join(work, "home")
    os.makedirs(place)
    os.makedirs(home)
    for entry in os.listdir(root):
        if not entry.startswith("."):
            os.symlink(os.path.join(root, entry), os.path.join(place, entry))

    guides = sorted(os.path.join("docs", name) for name in os.listdir(os.path.join(root, "docs"))
                    if name.endswith(".md"))
    found = []
    for document in ["README.md"] + guides:
        with open(os.path.join(root, document), encoding="utf-8") as f:
            found += [(document, line, reason, text) for line, reason, text in blocks(f.read())]
    if not found:
        print("FAIL: no sh block in the README or the guides")
        sys.exit(1)
    failed = ran = 0
    environment = dict(os.environ, HOME=home)
    for document, line, reason, text in found:
        if reason:
            print("%s:%d: not run (%s)" % (document, line, reason))
            continue
        ran += 1
        try:
            done = subprocess.run(["bash", "-e", "-c", text], cwd=place, env=environment, capture_output=True,
                                  text=True, errors="replace", timeout=60, stdin=subprocess.DEVNULL)
            status = done.returncode
            output = done.stdout + done.stderr
        except subprocess.TimeoutExpired:
            status, output = "no end within 60 s", ""
        if status == 0:
            print("%s:%d: ok" % (document, line))
        else:
            failed += 1
            print("FAIL %s:%d: exit status %s\n--- block:\n%s\n--- output:\n%s"
                  % (document, line, status, text, output[-3000:]))
    print("%d blocks run, %d failed, %d not run" % (ran, failed, len(found) - ran))
    if failed or not ran:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
