#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package of a build tree and checks it:
#   check_package.sh CPACK CMAKE BUILD_DIR VERSION [LINTIAN]
# its maintainer, taken from DEBFULLNAME and DEBEMAIL or the build's
# XPK_PACKAGE_MAINTAINER, and no package without one or with one that could
# break the control file; its name, its files
# (dpkg-deb -c), its control fields (dpkg-deb -f), its changelog and
# copyright; lintian, when given, with every tag shown (-I --pedantic); the
# files extracted into a temporary root (dpkg -x) and, as root, the package
# installed there (dpkg --root), each running the installed --version. A
# plain install into a prefix gets the program and its documents, and none
# of the package's own files.
set -euo pipefail
cpack=$1 cmake=$2 build=$3 version=$4 lintian=${5:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# make_package OUT [ARGS...]: cpack into $work/OUT with the environment
# given, its output in $work/OUT.log; the build's maintainer setting is
# blanked, so that only what a case gives counts.
make_package() {
    local out=$1
    shift
    (cd "$work" && env -u DEBFULLNAME -u DEBEMAIL "$@" "$cpack" -G DEB \
        -D CPACK_XPK_PACKAGE_MAINTAINER="${maintainer_setting:-}" \
        --config "$build/CPackConfig.cmake" -B "$work/$out") >"$work/$out.log" 2>&1
}
debs() { find "$work/$1" -maxdepth 1 -name '*.deb' 2>/dev/null; }

# The maintainer: DEBFULLNAME and DEBEMAIL where either is set, else
# XPK_PACKAGE_MAINTAINER. A value that could add a line or a field to the
# control file, or break its "Name <address>" form, is refused with its
# variable named, and no package is made. Each case: the environment (";"
# between variables), the setting, then the Maintainer field, or "refused"
# and words of the message that stops the package.
cases=(
    'DEBFULLNAME=Ada Tester;DEBEMAIL=ada@example.org' '' 'Ada Tester <ada@example.org>'
    'DEBFULLNAME= Ada Tester ;DEBEMAIL=ada@example.org ' '' 'Ada Tester <ada@example.org>'
    'DEBFULLNAME="Tester, Ada";DEBEMAIL=ada@example.org' '' '"Tester, Ada" <ada@example.org>'
    'DEBFULLNAME=Zoë Tester;DEBEMAIL=zoe@example.org' '' 'Zoë Tester <zoe@example.org>'
    'DEBFULLNAME=Ada Tester;DEBEMAIL=ada@example.org' 'Cy Setting <cy@example.org>' 'Ada Tester <ada@example.org>'
    '' 'Cy Setting <cy@example.org>' 'Cy Setting <cy@example.org>'
    '' '' 'refused set DEBFULLNAME and DEBEMAIL'
    '' '' 'refused -DXPK_PACKAGE_MAINTAINER='
    'DEBEMAIL=ada@example.org' 'Cy Setting <cy@example.org>' 'refused name from DEBFULLNAME is empty'
    'DEBFULLNAME=Ada Tester' '' 'refused address from DEBEMAIL is empty'
    $'DEBFULLNAME=Jane Doe\nDepends: evil-package;DEBEMAIL=jane@example.org' '' 'refused DEBFULLNAME holds a line break'
    $'DEBFULLNAME=Jane Doe;DEBEMAIL=jane@example.org\nX-Injected:yes' '' 'refused DEBEMAIL holds a line break'
    $'DEBFULLNAME=Jane Doe\r;DEBEMAIL=jane@example.org' '' 'refused DEBFULLNAME holds a line break'
    $'DEBFULLNAME=Jane \e[31mDoe;DEBEMAIL=jane@example.org' '' 'refused DEBFULLNAME holds a line break or another control character'
    $'DEBFULLNAME=Jane \xc2\x9b31mDoe;DEBEMAIL=jane@example.org' '' 'refused DEBFULLNAME holds a line break or another control character'
    $'DEBFULLNAME=Zo\xeb Tester;DEBEMAIL=zoe@example.org' '' 'refused DEBFULLNAME holds bytes that are not UTF-8'
    $'DEBFULLNAME=Zoe Tester;DEBEMAIL=zo\xc3@example.org' '' 'refused DEBEMAIL holds bytes that are not UTF-8'
    'DEBFULLNAME=Doe, Jane;DEBEMAIL=jane@example.org' '' 'refused DEBFULLNAME "Doe, Jane" holds a comma outside double quotes'
    'DEBFULLNAME=Jane Doe;DEBEMAIL=jane@example.org,eve@example.org' '' 'refused DEBEMAIL "jane@example.org,eve@example.org" holds a comma'
    'DEBFULLNAME=Jane Doe;DEBEMAIL=jane.example.org' '' 'refused DEBEMAIL "jane.example.org" must be a bare address with exactly one @'
    'DEBFULLNAME=Jane Doe;DEBEMAIL=jane@doe@example.org' '' 'refused DEBEMAIL "jane@doe@example.org" must be a bare address with exactly one @'
    'DEBFULLNAME=Jane Doe;DEBEMAIL=Jane Doe <jane@example.org>' '' 'refused DEBEMAIL "Jane Doe <jane@example.org>" must be a bare address'
    'DEBFULLNAME=Jane <Doe>;DEBEMAIL=jane@example.org' '' 'refused DEBFULLNAME "Jane <Doe>" holds < or >'
    'DEBFULLNAME=Ada Tester;DEBEMAIL=ada@invalid' '' 'refused reaches no one'
    '' 'The xpklink developers <xpklink@invalid>' 'refused reaches no one'
    '' 'xpklink' 'refused XPK_PACKAGE_MAINTAINER must be "Name <address>"'
    '' $'Cy\nDepends: evil-package <cy@example.org>' 'refused XPK_PACKAGE_MAINTAINER'
    '' 'Doe, Jane <jane@example.org>' 'refused XPK_PACKAGE_MAINTAINER "Doe, Jane" holds a comma'
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    # The variables split at ";" alone: a value keeps its line breaks.
    set -f
    IFS=';'
    settings=(${cases[i]})
    IFS=$' \t\n'
    set +f
    maintainer_setting=${cases[i + 1]} expected=${cases[i + 2]}
    what="${cases[i]:-no variables}, setting '${maintainer_setting}'"
    what=$(printf '%q' "$what")
    if make_package "case$i" "${settings[@]}"; then
        [[ "$expected" != refused* ]] || fail "$what: a package was made, not refused"
        got=$(dpkg-deb -f "$(debs "case$i")" Maintainer)
        [ "$got" = "$expected" ] || fail "$what: Maintainer: $got, not $expected"
    else
        [[ "$expected" == refused* ]] || { cat "$work/case$i.log" >&2; fail "$what: cpack failed"; }
        # The message as one line, whatever cmake's line breaks.
        message=$(tr -s ' \n' '  ' <"$work/case$i.log")
        [[ "$message" == *"${expected#refused }"* ]] \
            || { cat -v "$work/case$i.log" >&2; fail "$what: the message lacks: ${expected#refused }"; }
        [ -z "$(debs "case$i")" ] || fail "$what: refused, but a package was made"
    fi
done

maintainer_setting=""
make_package out DEBFULLNAME="Ada Tester" DEBEMAIL=ada@example.org \
    || { cat "$work/out.log" >&2; fail "cpack failed"; }
grep -i "warning" "$work/out.log" >&2 && fail "cpack warned"

deb=$work/out/xpklink_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/out")"

# The files: the program, the manual page, the documentation (the licence
# once, as the copyright file), the CMake package, and lintian's overrides
# where the program needs them (lintian below says whether it does);
# nothing else.
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | grep -v '^\./usr/share/lintian/overrides/xpklink$' \
    | sed 's|/xpklinkTargets-[a-z]*\.cmake$|/xpklinkTargets-CONFIG.cmake|' | sort)
expected=$(printf '%s\n' ./usr/bin/xpklink ./usr/share/doc/xpklink/README.md \
    ./usr/share/doc/xpklink/docs/form-after-generation.svg \
    ./usr/share/doc/xpklink/copyright ./usr/share/doc/xpklink/changelog.gz \
    ./usr/share/man/man1/xpklink.1.gz ./usr/lib/cmake/xpklink/xpklinkConfig.cmake \
    ./usr/lib/cmake/xpklink/xpklinkConfigVersion.cmake ./usr/lib/cmake/xpklink/xpklinkTargets.cmake \
    ./usr/lib/cmake/xpklink/xpklinkTargets-CONFIG.cmake | sort)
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
# The changes name each option that --help lists under "Options:", by one
# of its spellings (the words before the help, such as "-v, --verbose").
help=$(env -u TERM "$build/xpklink" --help) || fail "xpklink --help failed"
options=$(sed -n '/^Options:$/,/^$/p' <<<"$help" | grep -E '^ +-') || fail "--help lists no options"
while IFS= read -r line; do
    line=${line#"${line%%[! ]*}"}
    named=
    for option in $(grep -o -E -- '-(-[a-z-]+|[a-z])\b' <<<"${line%%  *}"); do
        grep -q -F -e "$option" <<<"$changes" && named=yes
    done
    [ -n "$named" ] || fail "the changelog does not name the option ${line%%  *}"
done <<<"$options"
# Every entry is signed off by the package's maintainer.
maintainer=$(field Maintainer)
[ "$maintainer" = "Ada Tester <ada@example.org>" ] || fail "Maintainer: $maintainer"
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
# Written by hand, it holds LICENSE's holder and text, word for word.
source=$(sed -n 's/^xpklink_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qxF "Copyright: $holder" <<<"$copyright" || fail "copyright does not name $holder as LICENSE does"
licence=$(sed -n '/^Copyright (c) /,$p' "$source/LICENSE" | tail -n +2 | sed '/./,$!d')
text=$(sed -n '/^License: /h; /^ /H; ${x; p}' <<<"$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
[ "$text" = "$licence" ] || fail "copyright's licence text is not LICENSE's:"$'\n'"$(diff <(echo "$licence") <(echo "$text"))"

# lintian shows every tag, infos and pedantic ones included, and any fails;
# a tag that does not apply is overridden in the package, with the reason,
# and an override that is not used fails too.
if [ -n "$lintian" ]; then
    "$lintian" -I --pedantic --fail-on error,warning,info,pedantic "$deb" \
        >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian"; }
    if grep -E '^[EWIPX]: ' "$work/lintian.log" >&2; then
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
# A plain install, into a prefix with a blank in it: the program, the
# manual page, the README and the licence, the CMake package.
prefix="$work/a prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
installed=$(cd "$prefix" && find . ! -type d | sed 's|/xpklinkTargets-[a-z]*\.cmake$|/xpklinkTargets-CONFIG.cmake|' | sort)
expected=$(printf '%s\n' ./bin/xpklink ./share/man/man1/xpklink.1.gz ./share/doc/xpklink/README.md \
    ./share/doc/xpklink/docs/form-after-generation.svg \
    ./share/doc/xpklink/LICENSE ./lib/cmake/xpklink/xpklinkConfig.cmake \
    ./lib/cmake/xpklink/xpklinkConfigVersion.cmake ./lib/cmake/xpklink/xpklinkTargets.cmake \
    ./lib/cmake/xpklink/xpklinkTargets-CONFIG.cmake | sort)
[ "$installed" = "$expected" ] || fail "cmake --install put there:"$'\n'"$installed"
# What the installed README shows or links to by a relative name is there.
docs="$prefix/share/doc/xpklink"
for named in $(grep -o '](\([^):]*\))' "$docs/README.md" | sed 's/^](//; s/)$//'); do
    [ -f "$docs/$named" ] || fail "the installed README names $named, which is not beside it"
done
runs "$prefix/bin/xpklink"
echo "package $(basename "$deb") checked"
