#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The example files are what examples/make-examples.sh writes, and the
# examples' Makefile converts them with the built program, in a folder and
# with a program whose paths have blanks, as a checkout's may:
#   check_examples.sh EXAMPLES_DIR XPKLINK
set -euo pipefail
examples=$1 xpklink=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir="$work/the examples, é" bin="$work/a program folder"
mkdir "$dir" "$bin"
cp "$xpklink" "$bin/xpklink"

cp "$examples/make-examples.sh" "$examples/Makefile" "$dir/"
"$dir/make-examples.sh"
cmp "$dir/CALENDAR.BIN" "$examples/CALENDAR.BIN"
cmp "$dir/CALENDAR.CPY" "$examples/CALENDAR.CPY"

env -u TERM make -s -C "$dir" XPKLINK="$bin/xpklink" </dev/null
first=$(head -1 "$dir/CALENDAR.QRN")
[ "$first" = $'\tMEMBER(\'?\')\r' ] || { echo "unexpected module: $first" >&2; exit 1; }
grep -q $'^\tBINID = BININIT(1,\'CALENDAR.BIN\')\r$' "$dir/CALENDAR.QRN"
[ "$(grep -c $'^\tROUTINEID = BINID+' "$dir/CALENDAR.QRN")" -eq 6 ]
echo "examples convert"
