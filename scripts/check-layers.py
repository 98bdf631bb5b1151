#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks every #include of the project's sources against the layer tables
of CONTRIBUTING.md: the arrows allowed between the folders, and the system
headers that only some folders, or not some folders, may include.

    scripts/check-layers.py            the tree this script lies in
    scripts/check-layers.py ROOT       another tree, with its own CONTRIBUTING.md

Prints one line per forbidden include, as compilers write them
(FILE:LINE: ...), and exits 1 when there is any; exits 0 with a summary
when there is none.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".hpp.in")
# Code under a folder of these names is a test's, a benchmark's, a fuzzer's
# or a demo's: the program's own code never includes it.
TEST_FOLDERS = {"tests", "bench", "fuzz", "demo"}

INCLUDE = re.compile(r'^\s*#\s*include\b\s*(.*)$')
INCLUDE_NAME = re.compile(r'^([<"])([^>"]+)[>"]')
TICKED = re.compile(r"`([^`]+)`")


def table_rows(text, name):
    """The rows of the table between <!-- begin NAME --> and <!-- end NAME -->,
    each a list of cells, each cell the list of its `ticked` items."""
    begin = text.find(f"<!-- begin {name} -->")
    end = text.find(f"<!-- end {name} -->")
    if begin < 0 or end < begin:
        raise SystemExit(f"check-layers: CONTRIBUTING.md has no {name}")
    rows = []
    for line in text[begin:end].splitlines():
        if not line.startswith("|") or set(line) <= set("|-: "):
            continue
        cells = [TICKED.findall(cell) for cell in line.strip().strip("|").split("|")]
        if cells[0]:  # the heading row has no ticked items
            rows.append(cells)
    if not rows:
        raise SystemExit(f"check-layers: the {name} of CONTRIBUTING.md is empty")
    return rows


class Rules:
    def __init__(self, contributing):
        text = open(contributing, encoding="utf-8").read()
        # folder -> (may include, its tests may also include)
        self.layers = {}
        for cells in table_rows(text, "layer table"):
            cells += [[]] * (3 - len(cells))
            self.layers[cells[0][0]] = (set(cells[1]), set(cells[2]))
        # (header patterns, only under these folders, refused in these folders)
        self.headers = []
        for cells in table_rows(text, "system header table"):
            cells += [[]] * (3 - len(cells))
            patterns = [h.strip("<>") for h in cells[0]]
            self.headers.append((patterns, cells[1], cells[2]))

    def folder_of(self, path):
        """The longest folder of the layer table that holds path, or None."""
        best = None
        for folder in self.layers:
            if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
                best = folder
        return best

    def check(self, path, included, system):
        """What is wrong with path including included, or None."""
        folder = self.folder_of(path)
        in_tests = is_test_code(path)
        if system:
            return self.check_system(path, folder, in_tests, included)
        target = self.folder_of(included)
        if target is None:
            return "is in no folder of the layer table"
        if is_test_code(included) and not in_tests:
            return "is test code, which the program's own code does not include"
        may, tests_may = self.layers[folder]
        allowed = {folder} | may | (tests_may if in_tests else set())
        if target in allowed:
            return None
        if in_tests:
            others = listed(allowed - {folder}) or "their own folder"
            return f"{folder} and its tests may include only {others}, not {target}"
        return f"{folder} may include only {listed(may) or 'its own folder'}, not {target}"

    def check_system(self, path, folder, in_tests, header):
        for patterns, only_under, refused_in in self.headers:
            if not any(matches(header, pattern) for pattern in patterns):
                continue
            if only_under and not any(path.startswith(f + "/") for f in only_under):
                return f"is included only under {listed(only_under)}"
            if folder in refused_in and not in_tests:
                return f"is refused in {folder}"
        return None


def matches(header, pattern):
    if pattern.endswith("*"):
        return header.startswith(pattern[:-1])
    return header == pattern


def listed(folders):
    return ", ".join(sorted(folders))


def is_test_code(path):
    return any(part in TEST_FOLDERS for part in path.split("/")[:-1])


def sources(root):
    """The project's sources, relative to root, leaving out hidden folders
    and build trees."""
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                         and not os.path.exists(os.path.join(top, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    rules = Rules(os.path.join(root, "CONTRIBUTING.md"))
    faults = []
    files = includes = 0
    for path in sources(root):
        files += 1
        if rules.folder_of(path) is None:
            faults.append(f"{path}:1: is in no folder of the layer table in CONTRIBUTING.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                directive = INCLUDE.match(line)
                if not directive:
                    continue
                includes += 1
                name = INCLUDE_NAME.match(directive.group(1))
                if not name:
                    faults.append(f"{path}:{number}: #include {directive.group(1).strip()}: "
                                  "names no file that the check can read")
                    continue
                bracket, included = name.groups()
                # <engine/...> is the project's header as much as "engine/..." is.
                system = bracket == "<" and rules.folder_of(included) is None
                fault = rules.check(path, included, system)
                if fault:
                    shown = f"<{included}>" if bracket == "<" else f'"{included}"'
                    faults.append(f"{path}:{number}: #include {shown}: {fault}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} forbidden include(s); the rules are in CONTRIBUTING.md, Layers")
        return 1
    print(f"check-layers: {includes} includes in {files} files cross only the allowed arrows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
