#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building xpklink needs, builds the program and starts it in
# the directory this was called from, with the arguments given. Called from
# the top of the repository without arguments, it starts in examples/,
# where a binary and its prototype file wait to be converted.
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh build
if [ -f build/CMakeCache.txt ]; then
    cmake --preset default >/dev/null
else
    # The tests are built by scripts/test.sh, which installs what they need.
    cmake --preset default -DBUILD_TESTING=OFF >/dev/null
fi
# Build output goes to standard error: standard output is the program's.
cmake --build --preset default --target xpklink >&2
cd "$here"
if [ $# -eq 0 ] && [ "$(pwd -P)" = "$(cd "$root" && pwd -P)" ]; then
    cd examples
fi
exec "$root/build/xpklink" "$@"
