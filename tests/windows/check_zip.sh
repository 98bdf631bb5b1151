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
# One folder, named as the zip, holds everything.
folder=xpklink-$version-win64
listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
expected=""
for file in LICENSE.txt README.txt cmake/xpklinkConfig.cmake cmake/xpklinkConfigVersion.cmake \
            cmake/xpklinkTargets-relwithdebinfo.cmake cmake/xpklinkTargets.cmake \
            examples/CALENDAR.BIN examples/CALENDAR.CPY xpklink.exe xpklink.txt; do
    expected+="$folder/$file "
done
[ "$listing" = "$expected" ] || fail "files: $listing"

mkdir "$out/unpacked"
unzip -q "$zip" -d "$out/unpacked"
unpacked="$out/unpacked/$folder"
for text in LICENSE.txt README.txt xpklink.txt; do
    file="$unpacked/$text"
    [ -s "$file" ] || fail "$text is empty"
    # As Notepad shows it right: every line ends in CR LF, plain ASCII
    # (printable, and tabs), no overstrike.
    if grep -q $'[^\r]$' "$file" || grep -q $'^$' "$file"; then fail "$text has a line without CR LF"; fi
    if LC_ALL=C grep -n $'[^\t\r -~]' "$file"; then fail "$text holds more than plain ASCII"; fi
done
grep -q "^NAME" "$unpacked/xpklink.txt" || fail "the manual has no NAME section"
grep -q "Permission is hereby granted" "$unpacked/LICENSE.txt" || fail "LICENSE.txt is not the licence"
for example in CALENDAR.BIN CALENDAR.CPY; do
    cmp -s "$source/examples/$example" "$unpacked/examples/$example" || fail "examples/$example differs"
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
    -Dxpklink_DIR="$unpacked/cmake" 2>&1) || fail "find_package(xpklink): $package"
grep -qxF -- "-- xpklink: $unpacked/xpklink.exe" <<<"$package" ||
    fail "the CMake package does not name the unpacked program: $package"

# Written for Windows: the console, C:\ paths, the commands of cmd and
# PowerShell, the program's version, every option that --help lists;
# nothing of Debian's, a POSIX shell's, a terminal's or a man page's.
readme="$unpacked/README.txt" manual="$unpacked/xpklink.txt"
grep -q "^xpklink $version for Windows" "$readme" || fail "README.txt is not the Windows README"
grep -q "^xpklink $version for Windows: the manual" "$manual" || fail "xpklink.txt is not the Windows manual"
options=$(cd "$unpacked" && WINEDEBUG=-all WINEPREFIX="$prefix" "$wine" ./xpklink.exe --help </dev/null |
    tr -d '\r' | sed -n 's/^ *\(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p')
[ -n "$options" ] || fail "--help lists no option"
for text in "$readme" "$manual"; do
    for word in 'console' "C:\\Tools\\$folder\\examples" 'cd /d ' 'Set-Location ' '%ERRORLEVEL%' \
                '$LASTEXITCODE' 'CMAKE_PREFIX_PATH=' $options; do
        grep -qF -- "$word" "$text" || fail "$(basename "$text") does not say $word"
    done
    for word in apt ./scripts .sh sudo /usr/ /src/ TERM terminfo LC_ALL LANG locale UTF-8 SIGTERM \
                /proc sticky Ctrl-Z fg NO_COLOR POSIXLY_CORRECT terminal head man; do
        if grep -qwF -- "$word" "$text"; then fail "$(basename "$text") says $word"; fi
    done
    # A manual page's section numbers, as in XPKLINK(1).
    if grep -qE -- '[A-Za-z]\([1-8]\)' "$text"; then fail "$(basename "$text") names a manual page"; fi
done
grep -q "0xC000013A" "$manual" || fail "xpklink.txt does not give Ctrl-C's exit status"

# Only the system's own DLLs: the C and C++ runtimes are linked in.
dlls=$("$objdump" -p "$unpacked/xpklink.exe" | sed -n 's/.*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
for dll in $dlls; do
    case $dll in
        KERNEL32.DLL|MSVCRT.DLL|USER32.DLL|ADVAPI32.DLL|API-MS-WIN-*) ;;
        *) fail "xpklink.exe needs $dll" ;;
    esac
done

version_line=$(cd "$unpacked" && WINEDEBUG=-all WINEPREFIX="$prefix" "$wine" ./xpklink.exe --version </dev/null | head -1 | tr -d '\r')
[ "$version_line" = "xpklink $version" ] || fail "--version says '$version_line'"

# The version information as Explorer shows it, and the manifest.
resources=$(cd "$unpacked" && WINEDEBUG=-all WINEPREFIX="$prefix" "$wine" "$version_info" xpklink.exe </dev/null | tr -d '\r') ||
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
# The Windows versions it runs on: 7, 8, 8.1, and 10 and 11 (one ID).
for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
          1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    grep -q "<supportedOS Id=\"{$os}\"/>" <<<"$resources" ||
        fail "the manifest does not name the Windows of {$os}: $resources"
done
echo "ok: $(basename "$zip"): $listing"
