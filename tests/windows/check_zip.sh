#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows ZIP as cpack makes it from this build: its files, its texts in
# Windows' line ends, a program that needs no DLL beyond the system's own,
# and that program unpacked and run under wine.
#   check_zip.sh CPACK BUILD_DIR VERSION OBJDUMP WINE WINE_PREFIX
set -euo pipefail
cpack=$1 build=$2 version=$3 objdump=$4 wine=$5 prefix=$6

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && "$cpack" -G ZIP -B "$out/package" >/dev/null)
zip="$out/package/xpklink-$version-win64.zip"
[ -f "$zip" ] || { echo "no $zip"; ls -R "$out/package"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }
listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$listing" = "LICENSE.txt README.txt xpklink.exe xpklink.txt " ] || fail "files: $listing"

mkdir "$out/unpacked"
unzip -q "$zip" -d "$out/unpacked"
for text in LICENSE.txt README.txt xpklink.txt; do
    file="$out/unpacked/$text"
    [ -s "$file" ] || fail "$text is empty"
    # Every line ends in CR LF, and no overstrike is left in the manual.
    if grep -q $'[^\r]$' "$file" || grep -q $'^$' "$file"; then fail "$text has a line without CR LF"; fi
    if grep -q $'\b' "$file"; then fail "$text holds backspaces"; fi
done
grep -q "NAME" "$out/unpacked/xpklink.txt" || fail "the manual has no NAME section"
grep -q "Permission is hereby granted" "$out/unpacked/LICENSE.txt" || fail "LICENSE.txt is not the licence"

# Only the system's own DLLs: the C and C++ runtimes are linked in.
dlls=$("$objdump" -p "$out/unpacked/xpklink.exe" | sed -n 's/.*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
for dll in $dlls; do
    case $dll in
        KERNEL32.DLL|MSVCRT.DLL|USER32.DLL|ADVAPI32.DLL|API-MS-WIN-*) ;;
        *) fail "xpklink.exe needs $dll" ;;
    esac
done

version_line=$(cd "$out/unpacked" && WINEDEBUG=-all WINEPREFIX="$prefix" "$wine" ./xpklink.exe --version </dev/null | head -1 | tr -d '\r')
[ "$version_line" = "xpklink $version" ] || fail "--version says '$version_line'"
echo "ok: $(basename "$zip"): $listing"
