#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CMake package, installed into a prefix and as the build tree holds it,
# drives the examples' CMake project from a build folder whose path has
# blanks, an accented letter and more than the form's 64 characters: the
# module is byte for byte the one written for the name CALENDAR.BIN, nothing
# runs while nothing changed, and the module is written again when an input
# or the program changes. The README shows the project as it is.
#   check_cmake_example.sh SOURCE_DIR BUILD_DIR CMAKE
set -euo pipefail
source_dir=$1 build_dir=$2 cmake=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export -n TERM

# The README's cmake block is the project from its find_package on.
sed -n '/^```cmake$/,/^```$/p' "$source_dir/README.md" | sed '1d;$d' >"$work/readme.cmake"
sed -n '/^find_package(xpklink/,$p' "$source_dir/examples/CMakeLists.txt" >"$work/project.cmake"
diff -u "$work/project.cmake" "$work/readme.cmake" || fail "the README shows another project"

top="$work/a folder with blanks, é, and a path longer than the form takes in its field"
prefix="$top/prefix"
"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install"; }
xpklink="$prefix/bin/xpklink"
cp -R "$source_dir/examples" "$top/examples"
examples="$top/examples"

# The module for the same names typed on the form, in the examples folder.
(cd "$examples" && "$xpklink" CALENDAR.BIN CALENDAR.CPY CALENDAR.QRN </dev/null)
mv "$examples/CALENDAR.QRN" "$work/expected.QRN"

build="$top/calendar build"
[ "${#build}" -gt 100 ] || fail "build path too short: $build"
"$cmake" -S "$examples" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" \
    || { cat "$work/configure.log" >&2; fail "configure"; }
"$cmake" --build "$build" >/dev/null
cmp "$build/CALENDAR.QRN" "$work/expected.QRN" || fail "the module differs"

# rebuilds WHAT: builds, and fails unless the module was written (WHAT says
# what changed); quiet: nothing was to do.
rebuilds() {
    "$cmake" --build "$build" | grep -q "Writing the interface module CALENDAR.QRN" \
        || fail "not written again after $1"
    cmp "$build/CALENDAR.QRN" "$work/expected.QRN" || fail "the module differs after $1"
}
quiet() {
    [ "$("$cmake" --build "$build")" = "ninja: no work to do." ] || fail "work to do after $1"
}
# after_module: returns once a file written now is newer than the module
# (file times step by the kernel's clock tick), so that a change counts.
after_module() {
    touch "$work/probe"
    while [ ! "$work/probe" -nt "$build/CALENDAR.QRN" ]; do touch "$work/probe"; done
}
quiet "a build"
after_module
touch "$examples/CALENDAR.BIN"
rebuilds "a newer binary"
quiet "the binary's rebuild"
after_module
touch "$examples/CALENDAR.CPY"
rebuilds "a newer prototype file"
# An upgraded program writes the modules again.
cp -p "$xpklink" "$work/xpklink"
after_module
rm "$xpklink" && cp "$work/xpklink" "$xpklink"
rebuilds "a new program"
quiet "the program's rebuild"

# The build tree's package, with make, and the options: a module in a
# folder of its own that does not exist yet, NO_SWAP, LOAD_NAME, the
# absolute output in OUTPUT_VARIABLE.
mkdir "$top/options"
cp "$examples/CALENDAR.BIN" "$examples/CALENDAR.CPY" "$top/options/"
cat >"$top/options/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(options NONE)
find_package(xpklink REQUIRED)
xpklink_add_module(OUTPUT generated/CAL.QRN BINARY CALENDAR.BIN PROTOTYPES CALENDAR.CPY
                   LOAD_NAME "MY LIBS\\CAL.BIN" NO_SWAP OUTPUT_VARIABLE module)
add_custom_target(options ALL DEPENDS ${module})
PROJECT
"$cmake" -S "$top/options" -B "$top/options build" -G "Unix Makefiles" -Dxpklink_DIR="$build_dir" \
    >"$work/options.log" || { cat "$work/options.log" >&2; fail "configure options"; }
"$cmake" --build "$top/options build" >/dev/null
(cd "$top/options" && "$xpklink" --no-swap --load-name 'MY LIBS\CAL.BIN' CALENDAR.BIN CALENDAR.CPY \
    "$work/CAL.QRN" </dev/null)
cmp "$top/options build/generated/CAL.QRN" "$work/CAL.QRN" || fail "the options' module differs"
grep -q $'^\tBINID = BININIT(0,\'MY LIBS\\\\CAL.BIN\')\r$' "$work/CAL.QRN" \
    || fail "no BININIT(0,...) with the load name"

# A call without what it needs says so.
cat >"$top/options/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(options NONE)
find_package(xpklink REQUIRED)
xpklink_add_module(OUTPUT CAL.QRN PROTOTYPES CALENDAR.CPY)
PROJECT
if "$cmake" -S "$top/options" -B "$work/refused" -Dxpklink_DIR="$build_dir" >"$work/refused.log" 2>&1; then
    fail "a call without BINARY configured"
fi
grep -q "xpklink_add_module: BINARY <file> is required" "$work/refused.log" \
    || { cat "$work/refused.log" >&2; fail "no message for the missing BINARY"; }
echo "the CMake example converts from $build"
