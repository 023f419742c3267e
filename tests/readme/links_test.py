#!/usr/bin/env python3
"""Whether every link of the README, HACKING.md and the guides (docs/*.md)
to a file of the project, or to a heading of one, leads somewhere, and
whether every path of the tree they name in backticks (`kit/frame/entries.h`,
`tests/support/device_model.*`) exists: text moves between guides and files
move in the tree, and a link or a path left behind points at nothing. Each
one that does not is printed with its file and line.

usage: links_test.py --root PROJECT
"""
import argparse
import glob
import os
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")
TREE_PATH = re.compile(r"`((?:kit|tools|tests|devices|bench|examples|cmake|docs)/[^`\s]*)`")


def anchors(path):
    """The anchors of a Markdown file's headings, as the renderers make them."""
    found = set()
    with open(path, encoding="utf-8") as f:
        fenced = False
        for line in f:
            if line.startswith("```"):
                fenced = not fenced
            heading = re.match(r"^#+ (.*)", line)
            if heading and not fenced:
                slug = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-")
                found.add(slug)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    root = os.path.abspath(parser.parse_args().root)
    documents = ["README.md", "HACKING.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(root, "docs")) if name.endswith(".md"))
    broken = checked = 0
    for document in documents:
        with open(os.path.join(root, document), encoding="utf-8") as f:
            lines = f.read().splitlines()
        fenced = False
        for number, line in enumerate(lines, 1):
            if line.lstrip().startswith("```"):
                fenced = not fenced
            if fenced:
                continue
            for path in TREE_PATH.findall(line):
                if re.search(r"[<{@]", path):
                    continue  # a pattern to fill in, not a file
                checked += 1
                if not glob.glob(os.path.join(root, path.rstrip("/"))):
                    broken += 1
                    print("FAIL %s:%d: `%s`: no such file or folder in the tree" % (document, number, path))
            for link in LINK.findall(line):
                if re.match(r"^[a-z]+:", link):
                    continue  # a web address or mail: not the project's
                path, _, anchor = link.partition("#")
                target = os.path.normpath(os.path.join(root, os.path.dirname(document), path)) if path \
                    else os.path.join(root, document)
                checked += 1
                if not os.path.exists(target):
                    broken += 1
                    print("FAIL %s:%d: %s: no such file" % (document, number, link))
                elif anchor and target.endswith(".md") and anchor not in anchors(target):
                    broken += 1
                    print("FAIL %s:%d: %s: %s has no heading of that anchor" % (
                        document, number, link, os.path.relpath(target, root)))
    print("%d links and paths, %d broken" % (checked, broken))
    if broken:
        sys.exit(1)


if __name__ == "__main__":
    main()
