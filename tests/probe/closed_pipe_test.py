#!/usr/bin/env python3
"""A reader that stops early ends the probe quietly: with its output piped
to a reader that closes the pipe, at once or after the first line (as
`head -1` does), each command ends with its own exit status and writes
nothing to the standard error.

usage: closed_pipe_test.py LIBRARY FAILING_LIBRARY -- PROBE_COMMAND..."""
import subprocess
import sys

separator = sys.argv.index("--")
library, failing = sys.argv[1:separator]
probe = sys.argv[separator + 1:]
problems = []

# (arguments, exit status): check keeps its verdict with no one reading it.
cases = [
    (["show", library], 0),
    (["show", "--json", library], 0),
    (["call", library, "stdtitre", "stdea", "1"], 0),
    (["check", "--profile", "host", failing], 1),
]
for args, status in cases:
    for lines_read in (0, 1):
        p = subprocess.Popen(probe + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if lines_read:
            p.stdout.readline()
        p.stdout.close()
        err = p.stderr.read().decode("utf-8", "replace")
        code = p.wait(timeout=120)
        what = "%s, closed after %d line(s)" % (" ".join(a for a in args if a not in (library, failing)), lines_read)
        if code != status:
            problems.append("%s: exit status %d, not %d" % (what, code, status))
        if err:
            problems.append("%s: the standard error says %r" % (what, err))
if problems:
    sys.exit("\n".join(problems))
print("a closed pipe ends the probe quietly")
