#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the names in C++ files against the rule in .clang-tidy.

    check-names.py            the files changed since the merge base with main
                              (committed or not); every file when none changed
    check-names.py --all      every file
    check-names.py FILE...    the files named

XPK_NAMES_BASE names the commit to compare with instead of the merge base.
Each file is checked as its own main file, so a name is reported once, in
the file that declares it: a source file with its compile command from the
build tree (build/, configured first when it is missing), a header with the
flags of a source file that includes it. Exits 1 when a name breaks the rule.
"""

import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
FOLDERS = ("engine", "platform", "ui", "tests")
SOURCE = (".cpp", ".hpp")


def git(*args):
    result = subprocess.run(["git", "-C", ROOT, *args], capture_output=True, text=True)
    return result.stdout.split("\n") if result.returncode == 0 else None


def all_files():
    found = []
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            found += [os.path.relpath(os.path.join(dirpath, n), ROOT) for n in names
                      if n.endswith(SOURCE)]
    return sorted(found)


def changed_files():
    base = os.environ.get("XPK_NAMES_BASE")
    if not base:
        for ref in ("origin/main", "main"):
            merge_base = git("merge-base", "HEAD", ref)
            if merge_base and merge_base[0]:
                base = merge_base[0]
                break
    if not base:
        return []
    changed = git("diff", "--name-only", "--diff-filter=d", base, "--") or []
    changed += git("ls-files", "--others", "--exclude-standard") or []
    return sorted({f for f in changed
                   if f.endswith(SOURCE) and f.split("/")[0] in FOLDERS
                   and os.path.exists(os.path.join(ROOT, f))})


def compile_commands(build, preset="default"):
    path = os.path.join(build, "compile_commands.json")
    if not os.path.exists(path):
        subprocess.run(["cmake", "--preset", preset], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
    with open(path) as f:
        entries = json.load(f)
    commands = {}
    for e in entries:
        args = e.get("arguments") or shlex.split(e["command"])
        commands[os.path.relpath(os.path.realpath(e["file"]), ROOT)] = args
    return commands


def flags_of(args):
    """The preprocessor and language flags of a compile command."""
    keep, i = [], 1
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem", "-D", "-include"):
            keep += [a, args[i + 1]]
            i += 2
            continue
        if a.startswith(("-I", "-D", "-std=", "-isystem")):
            keep.append(a)
        i += 1
    return keep


def includers(commands):
    """For each header, the flags of a source file that includes it."""
    found = {}
    pattern = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    for source, args in commands.items():
        try:
            with open(os.path.join(ROOT, source), errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        for header in pattern.findall(text):
            found.setdefault(header, flags_of(args))
    return found


def windows_file(f):
    """A file of the Windows build; the tests that drive it under wine
    (wine_*) are built for this machine."""
    parts = f.split("/")
    return "windows" in parts[:-1] and not parts[-1].startswith("wine_")


def windows_setup():
    """The Windows build's compile commands and what clang needs besides them
    to read them: the target, and the cross compiler's own header folders,
    which clang does not find by itself. None without the cross compiler."""
    build = os.path.join(ROOT, "build-windows")
    try:
        commands = compile_commands(build, "windows")
    except (subprocess.CalledProcessError, OSError):
        return None
    if not commands:
        return None
    compiler = next(iter(commands.values()))[0]
    probe = subprocess.run([compiler, "-xc++", "-E", "-v", "-"], input="",
                           capture_output=True, text=True)
    lines = probe.stderr.splitlines()
    try:
        start = lines.index("#include <...> search starts here:") + 1
        end = lines.index("End of search list.")
    except ValueError:
        return None
    # Not GCC's own folders (its intrinsics are not clang's), only the C++
    # library's and the system's.
    folders = [d.strip() for d in lines[start:end]
               if not re.search(r"/include(-fixed)?$", d.strip()) or "mingw32/include" in d]
    extra = ["--target=x86_64-w64-mingw32"] + ["-isystem" + d for d in folders]
    return build, commands, extra


def main():
    argv = sys.argv[1:]
    if argv == ["--all"]:
        files = all_files()
    elif argv:
        files = [os.path.relpath(os.path.realpath(f), ROOT) for f in argv]
    else:
        files = changed_files() or all_files()
    if not files:
        return 0

    tidy = shutil.which("clang-tidy-14") or shutil.which("clang-tidy")
    if not tidy:
        print("check-names: clang-tidy is missing (scripts/install-deps.sh lint)",
              file=sys.stderr)
        return 2
    build = os.path.join(ROOT, os.environ.get("XPK_NAMES_BUILD", "build"))
    commands = compile_commands(build)
    headers = includers(commands)
    fallback = ["-std=c++20", "-I" + ROOT]

    windows = windows_setup() if any(windows_file(f) for f in files) else None
    if windows is None and any(windows_file(f) for f in files):
        skipped = [f for f in files if windows_file(f)]
        files = [f for f in files if not windows_file(f)]
        print(f"check-names: {len(skipped)} files of the Windows build left out: no "
              "cross compiler (scripts/install-deps.sh windows)", file=sys.stderr)
    windows_headers = includers(windows[1]) if windows else {}

    def command(f):
        if windows and windows_file(f):
            build_w, commands_w, extra = windows
            if f in commands_w:
                return [tidy, "--quiet", "-p", build_w, *("--extra-arg=" + a for a in extra), f]
            flags = [*extra, *(windows_headers.get(f) or fallback)]
            return [tidy, "--quiet", f, "--", "-x", "c++", *flags,
                    "-Wno-pragma-once-outside-header", "-I" + ROOT]
        if f in commands:
            return [tidy, "--quiet", "-p", build, f]
        flags = headers.get(f) or fallback
        if f.endswith(".hpp"):
            flags = ["-x", "c++", *flags, "-Wno-pragma-once-outside-header"]
        return [tidy, "--quiet", f, "--", *flags, "-I" + ROOT]

    def run(f):
        result = subprocess.run(command(f), cwd=ROOT, capture_output=True, text=True)
        # A report without a place is about no name of this tree: clang-tidy
        # 14 names the type that the compiler invents for a requires-
        # expression in the standard library's headers ('expr-type') so.
        lines = [l for l in result.stdout.splitlines()
                 if l.strip() and not l.startswith("warning: ")]
        if result.returncode != 0 and not lines:
            lines = result.stderr.splitlines()[-5:]
        return [l.replace(ROOT + "/", "") for l in lines]

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
        reports = list(pool.map(run, files))
    broken = [r for r in reports if r]
    for report in broken:
        print("\n".join(report))
    print(f"check-names: {len(files)} files, {len(broken)} with names off the rule"
          " (see CONTRIBUTING.md)", file=sys.stderr)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
