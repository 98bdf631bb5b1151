#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every file and folder that CONTRIBUTING.md's "where to change what" table
names is in the tree: a file renamed or moved fails here, naming the row,
until the table follows it. Run with the top of the tree as argument."""

import os
import re
import sys

BEGIN, END = "<!-- begin where to change what -->", "<!-- end where to change what -->"


def main(root):
    text = open(os.path.join(root, "CONTRIBUTING.md"), encoding="utf-8").read()
    if BEGIN not in text or END not in text:
        print("CONTRIBUTING.md has no \"where to change what\" table")
        return 1
    named = missing = 0
    for line in text[text.index(BEGIN):text.index(END)].splitlines():
        for item in re.findall(r"`([^`]+)`", line):
            if "/" not in item or " " in item:
                continue  # a name of the code, not a path
            named += 1
            if not os.path.exists(os.path.join(root, item)):
                missing += 1
                print(f"CONTRIBUTING.md names {item}, which is not in the tree: {line.split('|')[1].strip()}")
    if named == 0:
        print("the \"where to change what\" table of CONTRIBUTING.md names no file")
        return 1
    if missing:
        return 1
    print(f"the {named} paths of CONTRIBUTING.md's \"where to change what\" are in the tree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")))
