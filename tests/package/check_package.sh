#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package of a build tree and checks it:
#   check_package.sh CPACK BUILD_DIR VERSION [LINTIAN]
# its name, its files (dpkg-deb -c), its control fields (dpkg-deb -f), its
# changelog and copyright; lintian, when given, with every tag shown
# (-I --pedantic); the files extracted into a temporary root (dpkg -x) and,
# as root, the package installed there (dpkg --root), each running the
# installed --version.
set -euo pipefail
cpack=$1 build=$2 version=$3 lintian=${4:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! (cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
        >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
fi
grep -i "warning" "$work/cpack.log" >&2 && fail "cpack warned"

deb=$work/out/xpklink_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/out")"

# The files: the program, the manual page, the documentation (the licence
# once, as the copyright file), lintian's overrides; nothing else.
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
expected=$(printf '%s\n' ./usr/bin/xpklink ./usr/share/doc/xpklink/README.md \
    ./usr/share/doc/xpklink/copyright ./usr/share/doc/xpklink/changelog.gz \
    ./usr/share/man/man1/xpklink.1.gz ./usr/share/lintian/overrides/xpklink | sort)
[ "$files" = "$expected" ] || fail "files differ:"$'\n'"$files"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/xpklink$' <<<"$listing" \
    || fail "the program is not an executable owned by root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = xpklink ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ "$(field Section)" = devel ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
# Captured whole first: a pipe into grep -q could end its writer early.
description=$(field Description)
[[ "$(head -1 <<<"$description")" == *"interface source modules"* ]] || fail "Description"
[ "$(wc -l <<<"$description")" -gt 2 ] || fail "no long description: $description"
depends=$(field Depends)
for lib in libc6 libncursesw6; do
    [[ "$depends" == *"$lib "* || "$depends" == *"$lib" ]] || fail "Depends lacks $lib: $depends"
done

# The manual page carries the version.
man=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/xpklink.1.gz | gzip -dc)
[[ "$(grep -m1 "^\.TH " <<<"$man")" == *"\"xpklink $version\""* ]] || fail "manual page without the version"

# The changes, as Debian keeps them, begin with this version's entry.
changes=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/xpklink/changelog.gz | gzip -dc)
[[ "$(head -1 <<<"$changes")" == "xpklink ($version) "* ]] \
    || fail "CHANGELOG does not begin with an entry for $version"
# Every entry is signed off by the package's maintainer.
maintainer=$(field Maintainer)
signoffs=$(grep '^ -- ' <<<"$changes" || true)
[ -n "$signoffs" ] || fail "the changelog has no sign-off line"
while IFS= read -r line; do
    [[ "$line" == " -- $maintainer  "* ]] || fail "sign-off is not the maintainer's ($maintainer): $line"
done <<<"$signoffs"

# The copyright file is in the machine-readable format (lintian checks its
# fields) and holds the licence.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/xpklink/copyright)
[ "$(head -1 <<<"$copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] \
    || fail "copyright is not in the machine-readable format"
grep -q '^ Permission is hereby granted' <<<"$copyright" || fail "copyright lacks the licence"

# lintian shows every tag, infos and pedantic ones included, and any fails;
# a tag that does not apply is overridden in the package, with the reason.
# Two exceptions. The override of the misspelling that lintian reads in the
# machine code is unused where the optimiser writes other code (-O3): that
# note passes. The maintainer address of an unconfigured build is the
# placeholder in the reserved .invalid domain, which lintian rightly calls
# bogus: only for that address are those two tags passed over.
if [ -n "$lintian" ]; then
    suppress=()
    placeholder='[@.]invalid>$'
    if [[ "$maintainer" =~ $placeholder ]]; then
        echo "note: placeholder maintainer $maintainer: set XPK_PACKAGE_MAINTAINER" >&2
        suppress=(--suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog)
    fi
    "$lintian" -I --pedantic --fail-on error,warning "${suppress[@]}" "$deb" \
        >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian"; }
    if grep -E '^[EWIPX]: ' "$work/lintian.log" \
            | grep -v ': unused-override spelling-error-in-binary ' >&2; then
        fail "lintian reported the tags above"
    fi
else
    echo "note: lintian not run (not installed, or not an optimised build without sanitizers)" >&2
fi

runs() {
    local out
    out=$(env -u TERM "$1" --version </dev/null) || fail "$1 --version failed"
    [ "$(head -1 <<<"$out")" = "xpklink $version" ] || fail "$1 --version says: $out"
}

dpkg -x "$deb" "$work/root"
runs "$work/root/usr/bin/xpklink"

if [ "$(id -u)" -eq 0 ]; then
    admin=$work/inst/var/lib/dpkg
    mkdir -p "$admin/info" "$admin/updates"
    : >"$admin/status"
    dpkg --root="$work/inst" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 \
        || { cat "$work/dpkg.log" >&2; fail "dpkg --root -i failed"; }
    runs "$work/inst/usr/bin/xpklink"
    status=$(dpkg --root="$work/inst" -s xpklink)
    grep -q '^Status: install ok installed' <<<"$status" || fail "not installed: $status"
fi
echo "package $(basename "$deb") checked"
