#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures the tree as a package build does, with the flags of the
# environment (as dpkg-buildflags exports them), and checks the compile and
# link lines of the program:
#   check_build_flags.sh SOURCE_DIR GENERATOR CXX
# CPPFLAGS, CXXFLAGS and LDFLAGS all reach them, beside the hardening of a
# release build; a _FORTIFY_SOURCE level given in CPPFLAGS is kept, and so
# is the optimisation of CXXFLAGS, without the build type's on top of it.
# Without flags from the environment the release build is optimised and
# hardened all the same.
set -euo pipefail
source=$1 generator=$2 cxx=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# configure NAME [VARIABLE=VALUE...]: a Release tree in $work/NAME,
# configured only, with those flags in the environment and no others.
configure() {
    local name=$1
    shift
    env -u CPPFLAGS -u CXXFLAGS -u LDFLAGS "$@" cmake -S "$source" -B "$work/$name" \
        -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$work/$name.log" 2>&1 \
        || { cat "$work/$name.log" >&2; fail "configure $name"; }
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

# optimisation LINE: the -O options of a line, in their order.
optimisation() { grep -o -E -- '(^| )-O[^ ]*' <<<"$1" | tr -d ' ' | tr '\n' ' ' || true; }
hardened() {
    has "compile line" "$(compile_line "$1")" -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fPIE
    local link
    link=$(link_line "$1")
    [ -n "$link" ] || fail "no link flags for xpklink in build.ninja"
    has "link line" "$link" -Wl,-z,relro -Wl,-z,now -pie
}
flags=(CXXFLAGS="-O2 -DXPK_FROM_CXXFLAGS" LDFLAGS="-Wl,--build-id=sha1")

configure plain CPPFLAGS="-DXPK_FROM_CPPFLAGS" "${flags[@]}"
compile=$(compile_line plain)
has "compile line" "$compile" -DXPK_FROM_CPPFLAGS -DXPK_FROM_CXXFLAGS
has "link line" "$(link_line plain)" -Wl,--build-id=sha1
hardened plain
[ "$(optimisation "$compile")" = "-O2 " ] \
    || fail "the optimisation is not CXXFLAGS' alone ($(optimisation "$compile")): $compile"

configure none
compile=$(compile_line none)
[ "$(optimisation "$compile")" = "-O3 " ] \
    || fail "a release build without flags is not optimised as its type says: $compile"
hardened none

configure level3 CPPFLAGS="-D_FORTIFY_SOURCE=3" "${flags[@]}"
compile=$(compile_line level3)
has "compile line" "$compile" -D_FORTIFY_SOURCE=3
[[ "$compile" != *_FORTIFY_SOURCE=2* ]] || fail "a second _FORTIFY_SOURCE: $compile"
echo "build flags checked"
