#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/install-deps.sh with the system's tools stood in for: dpkg-query
# says which packages are missing, id says who runs it, and apt-get is the
# real one on a package database of its own (APT_CONFIG) with no package
# sources, so that once it has its locks it finds no package to install.
# While another program holds dpkg's lock or the package lists' one, the
# script says that it waits, and goes on when the lock is given back, or
# gives up after its bound; without root and sudo it prints the command to
# run as root, which installs what is missing.
#   check_install_deps.sh SOURCE_DIR
set -euo pipefail
script=$1/scripts/install-deps.sh
for tool in apt-get python3; do
    command -v "$tool" >/dev/null || { echo "no $tool here: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The tools the script finds, and no sudo among them.
bin=$work/bin
mkdir "$bin"
for tool in bash env grep cat rm mktemp sleep apt-get dpkg; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
cat >"$bin/dpkg-query" <<'TOOL'
#!/bin/sh
for p in $MISSING; do [ "$p" = "$3" ] && exit 1; done
printf 'install ok installed'
TOOL
printf '#!/bin/sh\necho "$USER_ID"\n' >"$bin/id"
chmod +x "$bin/dpkg-query" "$bin/id"

apt=$work/apt
mkdir -p "$apt/etc/apt/apt.conf.d" "$apt/etc/apt/preferences.d" "$apt/etc/apt/sources.list.d" \
    "$apt/var/lib/dpkg/info" "$apt/var/lib/dpkg/updates" "$apt/var/lib/apt/lists/partial" \
    "$apt/var/cache/apt/archives/partial" "$apt/var/log/apt"
touch "$apt/var/lib/dpkg/status" "$apt/etc/apt/sources.list"
printf 'Dir "%s/";\nDir::State::status "%s/var/lib/dpkg/status";\n' "$apt" "$apt" >"$apt/apt.conf"

# run [VARIABLE=VALUE...]: the script as root for the groups build and
# package, in the background; its output, then "status N", comes from
# the descriptor $from_script.
run() {
    rm -f "$work/script.out"
    mkfifo "$work/script.out"
    (
        status=0
        env "$@" APT_CONFIG="$apt/apt.conf" USER_ID=0 PATH="$bin" bash "$script" build package 2>&1 \
            || status=$?
        echo "status $status"
    ) >"$work/script.out" &
    script_pid=$!
    exec {from_script}<"$work/script.out"
}
finish() {
    exec {from_script}<&-
    wait "$script_pid"
}
# read_until PATTERN: reads the script's lines into $seen until one
# matches; fails at its end.
seen=""
read_until() {
    local line
    while IFS= read -r -u "$from_script" line; do
        seen+="$line"$'\n'
        [[ $line =~ $1 ]] && return 0
    done
    fail "no line matching '$1' in: $seen"
}
# hold FILE: takes the lock apt-get takes on FILE (fcntl), until release.
hold() {
    rm -f "$work/hold.in" "$work/hold.out"
    mkfifo "$work/hold.in" "$work/hold.out"
    python3 -c 'import fcntl, sys
f = open(sys.argv[1], "a")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.readline()' "$1" <"$work/hold.in" >"$work/hold.out" &
    holder=$!
    exec {to_holder}>"$work/hold.in"
    local line
    IFS= read -r line <"$work/hold.out" && [ "$line" = held ] || fail "no lock on $1"
}
release() {
    echo >&"$to_holder"
    exec {to_holder}>&-
    wait "$holder"
}

# Waits for dpkg's lock (apt-get install) and the lists' one (apt-get
# update), and goes on once it is given back.
for lock in var/lib/dpkg/lock-frontend var/lib/apt/lists/lock; do
    hold "$apt/$lock"
    seen=""
    run MISSING=cmake
    read_until "^install-deps: another program is installing packages; waiting up to 600 s"
    [[ $seen == *"$apt/$lock"* ]] || fail "the waiting line does not name the lock: $seen"
    release
    read_until "Unable to locate package cmake"
    read_until "^status "
    [[ $seen == *$'\nstatus 1\n' ]] || fail "$seen"
    finish
done

# Waits no longer than its bound.
hold "$apt/var/lib/dpkg/lock-frontend"
seen=""
run MISSING=cmake INSTALL_DEPS_LOCK_WAIT=1
read_until "^install-deps: gave up waiting after 1 s"
read_until "^status "
[[ $seen == *"Could not get lock"*$'\nstatus 1\n' ]] || fail "$seen"
finish
release

# Without root or sudo: the command to run as root, which installs what
# is missing (apt-get stands in here, as root would run it).
output=$(env MISSING="cmake lintian" USER_ID=1000 PATH="$bin" bash "$script" build package 2>&1) \
    && fail "installed without root: $output"
command=$(sed -n "s/^    su -c '\(.*\)'$/\1/p" <<<"$output")
[ -n "$command" ] || fail "no su -c '...' line: $output"
as_root=$work/as-root
mkdir "$as_root"
printf '#!/bin/sh\necho "$*" >>"%s/apt-get.log"\n' "$work" >"$as_root/apt-get"
chmod +x "$as_root/apt-get"
PATH="$as_root" "$BASH" -c "$command"
expected=$'update\ninstall -y --no-install-recommends cmake lintian'
[ "$(cat "$work/apt-get.log")" = "$expected" ] || fail "the command runs: $(cat "$work/apt-get.log")"
echo "install-deps waits for the package locks and says what to run as root"
