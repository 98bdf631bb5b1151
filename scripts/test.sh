#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs every test.
# Under CI (CI=true) warnings are errors and the benchmarks are built too.
# Arguments go to ctest: scripts/test.sh -LE timing
# Tests run on every core (CTEST_PARALLEL_LEVEL, or a -j among the
# arguments, sets another number).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default groups=(test package)
if [ "${CI:-}" = "true" ]; then
    preset=ci groups=(test package bench)
fi
scripts/install-deps.sh "${groups[@]}"
cmake --preset "$preset" -DBUILD_TESTING=ON
cmake --build --preset "$preset"
ctest --preset "$preset" -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@"
