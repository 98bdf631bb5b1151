#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures the tree as a package build does, with the flags of the
# environment (as dpkg-buildflags exports them), and checks the compile and
# link lines of the program:
#   check_build_flags.sh SOURCE_DIR GENERATOR CXX
# CPPFLAGS, CXXFLAGS and LDFLAGS all reach them, beside the hardening of a
# release build; a _FORTIFY_SOURCE level given in CPPFLAGS is kept.
set -euo pipefail
source=$1 generator=$2 cxx=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# configure NAME CPPFLAGS: a Release tree in $work/NAME, configured only.
configure() {
    env CPPFLAGS="$2" CXXFLAGS="-O2 -DXPK_FROM_CXXFLAGS" LDFLAGS="-Wl,--build-id=sha1" \
        cmake -S "$source" -B "$work/$1" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$work/$1.log" 2>&1 \
        || { cat "$work/$1.log" >&2; fail "configure $1"; }
}
# compile_line NAME: the compile command of the program's main.cpp.
# (CMake writes each entry's "command" on the line before its "file".)
compile_line() {
    grep -B1 '"file": ".*/ui/main\.cpp"' "$work/$1/compile_commands.json" | head -1
}
# link_line NAME: the flags the program is linked with.
link_line() {
    awk '/^build xpklink:/ {found = 1} found && /LINK_FLAGS/ {print; exit}' "$work/$1/build.ninja"
}
has() {
    local what=$1 line=$2
    shift 2
    for flag in "$@"; do
        [[ " $line " == *" $flag "* ]] || fail "$what lacks $flag: $line"
    done
}

configure plain "-DXPK_FROM_CPPFLAGS"
compile=$(compile_line plain)
has "compile line" "$compile" -DXPK_FROM_CPPFLAGS -DXPK_FROM_CXXFLAGS -fstack-protector-strong \
    -D_FORTIFY_SOURCE=2 -fPIE
link=$(link_line plain)
[ -n "$link" ] || fail "no link flags for xpklink in build.ninja"
has "link line" "$link" -Wl,--build-id=sha1 -Wl,-z,relro -Wl,-z,now -pie

configure level3 "-D_FORTIFY_SOURCE=3"
compile=$(compile_line level3)
has "compile line" "$compile" -D_FORTIFY_SOURCE=3
[[ "$compile" != *_FORTIFY_SOURCE=2* ]] || fail "a second _FORTIFY_SOURCE: $compile"
echo "build flags checked"
