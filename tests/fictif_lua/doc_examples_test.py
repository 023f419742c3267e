#!/usr/bin/env python3
"""The Lua examples of the project's documentation, as a teacher types
them: each ```lua block of README.md and docs/*.md that ends by returning
its table is a whole script. It goes into a folder of its own with the
driver renamed after it, and must pass `fictif-probe check` as the
documentation says to check a script, and with --exercise-outputs.

usage: doc_examples_test.py --root PROJECT --work DIR --driver FILE
       --prefix lib --suffix .so -- PROBE_COMMAND...
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

LUA_BLOCK = re.compile(r"^```lua\n(.*?)^```", re.M | re.S)
RETURNS_A_TABLE = re.compile(r"^return [A-Za-z_][A-Za-z_0-9]*\s*$", re.M)


def examples(root):
    """(where, text) of each whole script in the documentation."""
    found = []
    for path in [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for match in LUA_BLOCK.finditer(text):
            if RETURNS_A_TABLE.search(match.group(1).rstrip().splitlines()[-1] + "\n"):
                line = text.count("\n", 0, match.start()) + 1
                found.append(("%s:%d" % (os.path.relpath(path, root), line), match.group(1)))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--prefix", default="")
    parser.add_argument("--suffix", required=True)
    parser.add_argument("probe", nargs="+")
    args = parser.parse_args()

    found = examples(args.root)
    if not found:
        sys.exit("FAIL: no Lua example that returns its table in README.md or docs/*.md")
    problems = []
    for number, (where, script) in enumerate(found):
        name = "doc_example_%d" % number
        folder = os.path.join(args.work, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        driver = os.path.join(folder, args.prefix + name + args.suffix)
        shutil.copy(args.driver, driver)
        with open(os.path.join(folder, name + ".lua"), "w", encoding="utf-8", newline="\n") as f:
            f.write(script)
        for options in ([], ["--exercise-outputs"]):
            done = subprocess.run(args.probe + ["check"] + options + [driver], capture_output=True, timeout=240)
            out = done.stdout.decode("utf-8", "replace")
            verdict = out.strip().splitlines()[-1] if out.strip() else "(no report)"
            print("%s: check %s-> %s" % (where, " ".join(options) + " " if options else "", verdict))
            if done.returncode != 0 or "conforms: every finding holds" not in out:
                failed = [line for line in out.splitlines() if line.startswith("FAIL")]
                problems.append("%s: check %s exits %d:\n  %s" % (where, " ".join(options), done.returncode,
                                                                    "\n  ".join(failed or [verdict])))
    if problems:
        sys.exit("FAIL: " + "\n".join(problems))
    print("ok: %d example(s) pass the check" % len(found))


if __name__ == "__main__":
    main()
