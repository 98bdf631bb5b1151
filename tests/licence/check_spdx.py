#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails, naming the files, when a source, build or script file lacks the
SPDX licence line in its first three lines. Run with the top of the tree as
argument."""

import fnmatch
import os
import sys

DIRS = ["engine", "platform", "ui", "tests", "bench", "scripts", "examples", "cmake", ".ci"]
PATTERNS = ["*.cpp", "*.hpp", "*.hpp.in", "*.1.in", "*.cmake", "*.sh", "*.py", "CMakeLists.txt",
            "Makefile", "run"]


def main(root):
    files = [os.path.join(root, "CMakeLists.txt")]
    for top in DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            files += [os.path.join(folder, name) for name in sorted(names)
                      if any(fnmatch.fnmatchcase(name, pattern) for pattern in PATTERNS)]
    missing = []
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as file:
            head = [file.readline() for _ in range(3)]
        if not any("SPDX-License-Identifier: MIT" in line for line in head):
            missing.append(os.path.relpath(path, root))
    if missing:
        print("files without the SPDX licence line:\n  " + "\n  ".join(missing))
        return 1
    print(f"{len(files)} files carry the SPDX licence line")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
