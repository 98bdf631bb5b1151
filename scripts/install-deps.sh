#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a use of the tree needs, skipping the
# ones that are already there:
#   install-deps.sh build     the program: compiler, CMake, Ninja, ncursesw
#   install-deps.sh test      the above and what the tests use
#   install-deps.sh package   what the package test adds: lintian
#   install-deps.sh bench     the benchmarks
#   install-deps.sh fuzz      the libFuzzer targets (clang)
#   install-deps.sh lint      the naming check (clang-tidy)
#   install-deps.sh windows   the Windows program (mingw-w64) and its tests
#                             under wine (wine, GoogleTest's sources, and the
#                             harness's own needs on this machine)
# Several groups may be named. Root or sudo is needed only when something
# is missing.
set -euo pipefail

packages=()
for group in "${@:-build}"; do
    case $group in
        build) packages+=(g++ cmake ninja-build pkg-config libncurses-dev) ;;
        test) packages+=(g++ cmake ninja-build pkg-config libncurses-dev
                         libgtest-dev libvterm-dev dpkg-dev file mandoc make git python3 strace) ;;
        package) packages+=(lintian) ;;
        bench) packages+=(libbenchmark-dev hyperfine) ;;
        fuzz) packages+=(clang libclang-rt-dev) ;;
        lint) packages+=(clang-tidy python3) ;;
        windows) packages+=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest
                            mandoc unzip g++ pkg-config libgtest-dev libvterm-dev) ;;
        *) echo "install-deps: unknown group '$group' (build, test, package, bench, fuzz, lint, windows)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
# sudo does not pass the environment on: DEBIAN_FRONTEND goes as its argument.
as_root=(env)
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
