#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows ZIP as cpack makes it from this build: its files, its texts in
# Windows' line ends and Windows' terms, the examples, a program that needs
# no DLL beyond the system's own, and that program unpacked and run under
# wine, its version information and manifest read back as Windows reads
# them (VERSION_INFO, a Windows program).
#   check_zip.sh CPACK BUILD_DIR VERSION OBJDUMP WINE WINE_PREFIX SOURCE_DIR VERSION_INFO
set -euo pipefail
cpack=$1 build=$2 version=$3 objdump=$4 wine=$5 prefix=$6 source=$7 version_info=$8

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && "$cpack" -G ZIP -B "$out/package" >/dev/null)
zip="$out/package/xpklink-$version-win64.zip"
[ -f "$zip" ] || { echo "no $zip"; ls -R "$out/package"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }
listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
expected="LICENSE.txt README.txt cmake/xpklinkConfig.cmake cmake/xpklinkConfigVersion.cmake"
expected+=" cmake/xpklinkTargets-relwithdebinfo.cmake cmake/xpklinkTargets.cmake"
expected+=" examples/CALENDAR.BIN examples/CALENDAR.CPY xpklink.exe xpklink.txt "
[ "$listing" = "$expected" ] || fail "files: $listing"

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
for example in CALENDAR.BIN CALENDAR.CPY; do
    cmp -s "$source/examples/$example" "$out/unpacked/examples/$example" || fail "examples/$example differs"
done

# The CMake package names the unpacked program, wherever the folder is.
mkdir "$out/project"
cat >"$out/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(uses_xpklink NONE)
find_package(xpklink 1.0 REQUIRED)
get_target_property(location xpklink::xpklink IMPORTED_LOCATION_RELWITHDEBINFO)
cmake_path(NORMAL_PATH location)
message(STATUS "xpklink: ${location}")
EOF
package=$("$(dirname "$cpack")/cmake" -S "$out/project" -B "$out/project/build" \
    -Dxpklink_DIR="$out/unpacked/cmake" 2>&1) || fail "find_package(xpklink): $package"
grep -qxF -- "-- xpklink: $out/unpacked/xpklink.exe" <<<"$package" ||
    fail "the CMake package does not name the unpacked program: $package"

# Written for Windows: the commands of cmd and PowerShell, the program's
# version; nothing of Debian's or of a POSIX shell's.
readme="$out/unpacked/README.txt"
grep -q "^xpklink $version for Windows" "$readme" || fail "README.txt is not the Windows README"
for word in 'cd /d ' 'Set-Location ' '%ERRORLEVEL%' '$LASTEXITCODE' 'examples\' '--load-name' 'CMAKE_PREFIX_PATH=' \
            '--check' '--list' '--no-swap' '--verbose'; do
    grep -qF -- "$word" "$readme" || fail "README.txt does not say $word"
done
for word in apt ./scripts .sh sudo /usr/ TERM; do
    if grep -qwF -- "$word" "$readme"; then fail "README.txt says $word"; fi
done
# The manual without Linux's terminal types, locales, signals, job control
# and file systems.
for word in TERM terminfo LC_ALL locale SIGTERM /proc sticky Ctrl-Z NO_COLOR; do
    if grep -qwF -- "$word" "$out/unpacked/xpklink.txt"; then fail "xpklink.txt says $word"; fi
done
grep -q "0xC000013A" "$out/unpacked/xpklink.txt" || fail "xpklink.txt does not give Ctrl-C's exit status"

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

# The version information as Explorer shows it, and the manifest.
resources=$(cd "$out/unpacked" && WINEDEBUG=-all WINEPREFIX="$prefix" "$wine" "$version_info" xpklink.exe </dev/null | tr -d '\r') ||
    fail "xpklink.exe: $resources"
copyright=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
major=${version%%.*} minor=$((10#${version#*.}))
for line in "ProductName=xpklink" "ProductVersion=$version" "FileVersion=$version" \
            "LegalCopyright=Copyright (C) $copyright" "OriginalFilename=xpklink.exe" \
            "FileDescription=Quorlin 2.1 XPK To Quorlin 3.0 Interface Utility" \
            "FixedVersion=$major.$minor.0.0"; do
    grep -qxF -- "$line" <<<"$resources" || fail "the version information lacks $line: $resources"
done
grep -q '<longPathAware[^>]*>true</longPathAware>' <<<"$resources" ||
    fail "the manifest does not declare long paths: $resources"
echo "ok: $(basename "$zip"): $listing"
