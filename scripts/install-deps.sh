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
# is missing; without either, this prints the command to run as root.
# While another program installs packages, this waits for it (up to
# INSTALL_DEPS_LOCK_WAIT seconds, 600 unless set).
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

# sudo does not pass the environment on: DEBIAN_FRONTEND goes as its argument.
as_root=(env)
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps: installing ${missing[*]} needs root, and there is no sudo here." >&2
        echo "install-deps: run this as root, then run this script again:" >&2
        echo "    su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
        exit 1
    fi
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}" >&2

# apt_get ARGUMENTS...: apt-get as root. While another program installs
# packages, apt-get finds its lock taken: this waits for it, up to
# INSTALL_DEPS_LOCK_WAIT seconds (600 unless set), and says so once.
# apt-get's own DPkg::Lock::Timeout waits for dpkg's lock but not for the
# package lists' one that apt-get update takes, so the loop covers both.
lock_wait=${INSTALL_DEPS_LOCK_WAIT:-600}
apt_get() {
    local errors deadline=$((SECONDS + lock_wait)) said=""
    errors=$(mktemp)
    until "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors"; do
        if ! grep -q "Could not get lock" "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        elif [ "$SECONDS" -ge "$deadline" ]; then
            cat "$errors" >&2
            echo "install-deps: gave up waiting after $lock_wait s; run this again once it is done" >&2
            rm -f "$errors"
            return 1
        fi
        if [ -z "$said" ]; then
            said=yes
            echo "install-deps: another program is installing packages; waiting up to $lock_wait s" \
                "for it to finish ($(grep -m1 -o 'Could not get lock.*' "$errors"))" >&2
        fi
        sleep 1
    done
    cat "$errors" >&2
    rm -f "$errors"
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
