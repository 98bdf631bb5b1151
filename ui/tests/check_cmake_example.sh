#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CMake package, installed into a prefix and as the build tree holds it,
# drives the examples' CMake project from a build folder whose path has
# blanks, an accented letter and more than the form's 64 characters: the
# module is byte for byte the one written for the name CALENDAR.BIN, no
# module is written while nothing changed, and the module is written again
# when an input or the program changes, or when a program of another
# version and an older file time takes the place of the one that wrote it,
# under Ninja and Makefiles. Then find_package's versions, components and
# variables, and the function's checks of its arguments, which agree with
# the program's own. The README shows the project and the function's
# reference as they are.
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
# Its rst block is the function's reference in the package file.
sed -n '/^```rst$/,/^```$/p' "$source_dir/README.md" | sed '1d;$d' >"$work/readme.rst"
sed -n '/^\.\. command:: xpklink_add_module$/,/^#\]=/p' "$source_dir/cmake/xpklinkConfig.cmake" \
    | sed '$d' >"$work/reference.rst"
[ -s "$work/reference.rst" ] || fail "no reference of xpklink_add_module in the package file"
diff -u "$work/reference.rst" "$work/readme.rst" || fail "the README shows another reference"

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

# build_in DIR GENERATOR: configures the examples in DIR and builds them.
build_in() {
    "$cmake" -S "$examples" -B "$1" -G "$2" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" \
        || { cat "$work/configure.log" >&2; fail "configure with $2"; }
    "$cmake" --build "$1" >/dev/null
    cmp "$1/CALENDAR.QRN" "$work/expected.QRN" || fail "the module differs with $2"
}
build="$top/calendar build"
[ "${#build}" -gt 100 ] || fail "build path too short: $build"
build_in "$build" Ninja

# rebuilds WHAT [DIR]: builds, and fails unless the module was written (WHAT
# says what changed); quiet: no module was written.
rebuilds() {
    local dir=${2:-$build}
    "$cmake" --build "$dir" >"$work/build.log"
    grep -q "Writing the interface module CALENDAR.QRN" "$work/build.log" \
        || { cat "$work/build.log" >&2; fail "not written again after $1 in $dir"; }
    cmp "$dir/CALENDAR.QRN" "$work/expected.QRN" || fail "the module differs after $1"
}
quiet() {
    local dir=${2:-$build}
    "$cmake" --build "$dir" >"$work/build.log"
    if grep -q "Writing the interface module" "$work/build.log"; then
        cat "$work/build.log" >&2
        fail "written again after $1 in $dir"
    fi
}
# after_module [DIR]: returns once a file written now is newer than the
# module (file times step by the kernel's clock tick), so that a change
# counts.
after_module() {
    touch "$work/probe"
    while [ ! "$work/probe" -nt "${1:-$build}/CALENDAR.QRN" ]; do touch "$work/probe"; done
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

# A program of another version with a file time older than the modules, as
# a package keeps its files' times: the modules are written again, once,
# and again when the first program comes back with its own old time.
makefiles="$top/calendar make"
build_in "$makefiles" "Unix Makefiles"
quiet "a build" "$makefiles"
cp -p "$xpklink" "$work/xpklink"
after_module "$makefiles"
cat >"$xpklink" <<PROGRAM
#!/bin/sh
if [ "\$1" = --version ]; then echo "xpklink 1.99"; else exec "$work/xpklink" "\$@"; fi
PROGRAM
touch -d "2001-01-01 00:00" "$xpklink"
for dir in "$build" "$makefiles"; do
    rebuilds "an older program of another version" "$dir"
    quiet "the other version's rebuild" "$dir"
done
after_module "$makefiles"
cp -p "$work/xpklink" "$xpklink"
for dir in "$build" "$makefiles"; do
    rebuilds "the first program back" "$dir"
done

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

# consumer FIND_PACKAGE [CALL]: configures a project of the find_package
# call and the function's call, its output in $work/consumer.log; fails as
# configure does.
consumer() {
    rm -rf "$work/consumer"
    cat >"$top/options/CMakeLists.txt" <<PROJECT
cmake_minimum_required(VERSION 3.25)
project(options NONE)
$1
message("found \${xpklink_FOUND} \${xpklink_VERSION} \${xpklink_EXECUTABLE}")
if(TARGET xpklink::xpklink)
    get_target_property(version xpklink::xpklink VERSION)
    message("target \${version}")
endif()
${2:-}
PROJECT
    local status=0
    "$cmake" -S "$top/options" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
        >"$work/consumer.out" 2>&1 || status=$?
    # CMake wraps its messages' lines: the log is one line.
    tr -s '\n ' '  ' <"$work/consumer.out" >"$work/consumer.log"
    return $status
}
# find_package: a version in CMake's numbering, no components, the
# variables of a find module.
while IFS='|' read -r call expected; do
    expected=${expected//PREFIX/$prefix}
    consumer "$call" || fail "$call: $(cat "$work/consumer.log")"
    grep -qF "$expected" "$work/consumer.log" || fail "$call: not '$expected': $(cat "$work/consumer.log")"
done <<'CALLS'
find_package(xpklink 1.0 EXACT REQUIRED)|found 1 1.0 PREFIX/bin/xpklink
find_package(xpklink 1 REQUIRED)|target 1.0
find_package(xpklink 1.0 OPTIONAL_COMPONENTS bogus)|found 1 1.0
find_package(xpklink COMPONENTS bogus)|found 0
CALLS
while IFS='|' read -r call expected; do
    if consumer "$call"; then fail "$call configured"; fi
    grep -qF "$expected" "$work/consumer.log" || fail "$call: not '$expected': $(cat "$work/consumer.log")"
done <<'CALLS'
find_package(xpklink 1.1 REQUIRED)|version: 1.0
find_package(xpklink REQUIRED COMPONENTS bogus)|xpklink has no component bogus
CALLS

# The function's arguments are checked when it is called, with a message
# that names the argument. A load name is refused exactly where the
# program refuses it.
while IFS='|' read -r arguments expected; do
    if consumer "find_package(xpklink REQUIRED)" "xpklink_add_module($arguments)"; then
        fail "$arguments configured"
    fi
    grep -qF "xpklink_add_module: $expected" "$work/consumer.log" \
        || fail "$arguments: not '$expected': $(cat "$work/consumer.log")"
done <<'CALLS'
OUTPUT CAL.QRN BINARY CALENDAR.BIN PROTOTYPES CALENDAR.CPY OUTPUT_VARIABLE ""|OUTPUT_VARIABLE is given no value
OUTPUT CAL.QRN BINARY CALENDAR.BIN PROTOTYPES CALENDAR.CPY OUTPUT_VARIABLE|OUTPUT_VARIABLE is given no value
OUTPUT CAL.QRN BINARY CALENDAR.BIN LOAD_NAME NO_SWAP PROTOTYPES CALENDAR.CPY|LOAD_NAME is given no value
OUTPUT CAL.QRN BINARY CALENDAR.BIN PROTOTYPES CALENDAR.CPY PROTOTYPES|PROTOTYPES is given no value
OUTPUT CAL.QRN PROTOTYPES CALENDAR.CPY|BINARY <file> is required
OUTPUT CAL.QRN BINARY CALENDAR.BIN PROTOTYPES CALENDAR.CPY SWAP|unknown arguments: SWAP
OUTPUT CAL.QRN BINARY "A B.BIN" PROTOTYPES CALENDAR.CPY|BINARY (its file name, without LOAD_NAME): the load name "A B.BIN"
CALLS
call='xpklink_add_module(OUTPUT CAL.QRN BINARY CALENDAR.BIN PROTOTYPES CALENDAR.CPY'
e=$'\xc3\xa9'
while IFS= read -r name; do
    name=$(printf '%b' "$name")
    if (cd "$top/options" && "$xpklink" --load-name "$name" CALENDAR.BIN CALENDAR.CPY \
            "$work/LOAD.QRN" </dev/null 2>/dev/null); then
        consumer "find_package(xpklink REQUIRED)" "$call LOAD_NAME [==[$name]==])" \
            || fail "the program takes the load name '$name', the function refuses it"
    else
        if consumer "find_package(xpklink REQUIRED)" "$call LOAD_NAME [==[$name]==])"; then
            fail "the program refuses the load name '$name', the function takes it"
        fi
        grep -qF "LOAD_NAME: the load name \"$name\"" "$work/consumer.log" \
            || fail "no message naming LOAD_NAME for '$name': $(cat "$work/consumer.log")"
    fi
done <<NAMES
A B.BIN
A'B.BIN
A"B.BIN
A(B.BIN
A)B.BIN
A,B.BIN
A!B.BIN
A\\tB.BIN
A\\x7fB.BIN
A\\xc2\\x85B.BIN
ABCDEFGH I.BIN
ABCDEFG I.BIN
MY LIBS\\\\CAL.BIN
D:MY LIBS/CAL.BIN
C D:E.BIN
A,:E.BIN
$e$e$e$e$e$e$e$e,A.BIN
$e$e$e$e$e$e$e,A.BIN
AB..C D.BIN
AB.C D
.BIN
X:
A:\\\\
A B..
$(printf '%064d' 0)
$(printf '%065d' 0)
$(printf "$e%.0s" {1..64})
$(printf "$e%.0s" {1..65})
NAMES

# A build folder's package before its program was built: configure says
# to build it first.
"$cmake" -S "$source_dir" -B "$work/unbuilt" -G Ninja -DBUILD_TESTING=OFF >"$work/unbuilt.log" 2>&1 \
    || { cat "$work/unbuilt.log" >&2; fail "configure a build folder"; }
if "$cmake" -S "$examples" -B "$work/early" -Dxpklink_DIR="$work/unbuilt" >"$work/early.log" 2>&1; then
    fail "a build folder without its program configured"
fi
tr -s '\n ' '  ' <"$work/early.log" | grep -q "has not been built yet: build it first" \
    || fail "$(cat "$work/early.log")"
echo "the CMake example converts from $build"
