#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The examples' CMake project builds the calendar module from a build folder
# whose path is longer than the form's 64 characters; the module is byte for
# byte the one written for the name CALENDAR.BIN, and is written again only
# when an input changes. The README shows the project's rule as it is.
#   check_cmake_example.sh SOURCE_DIR XPKLINK CMAKE
set -euo pipefail
source_dir=$1 xpklink=$(realpath "$2") cmake=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's cmake block is the project from its find_program on.
sed -n '/^```cmake$/,/^```$/p' "$source_dir/README.md" | sed '1d;$d' >"$work/readme.cmake"
sed -n '/^find_program(XPKLINK/,$p' "$source_dir/examples/CMakeLists.txt" >"$work/project.cmake"
diff -u "$work/project.cmake" "$work/readme.cmake"

cp -R "$source_dir/examples" "$work/examples"
build="$work/a-build-folder-whose-path-is-longer-than-the-form-takes/calendar"
[ "${#build}" -gt 64 ] || { echo "build path too short: $build" >&2; exit 1; }
export -n TERM
"$cmake" -S "$work/examples" -B "$build" -G Ninja -DXPKLINK="$xpklink" >/dev/null
"$cmake" --build "$build"

# The module for the same names typed on the form, in the examples folder.
(cd "$work/examples" && "$xpklink" CALENDAR.BIN CALENDAR.CPY CALENDAR.QRN </dev/null)
cmp "$build/CALENDAR.QRN" "$work/examples/CALENDAR.QRN"
if grep -q -F "$work" "$build/CALENDAR.QRN"; then
    echo "the module carries a build path" >&2
    exit 1
fi

# Nothing to do until an input changes; then the module is written again.
[ "$("$cmake" --build "$build")" = "ninja: no work to do." ]
printf '! changed\r\n' >>"$work/examples/CALENDAR.CPY"
"$cmake" --build "$build" | grep -q "Writing the interface module CALENDAR.QRN"
echo "the CMake example converts from $build"
