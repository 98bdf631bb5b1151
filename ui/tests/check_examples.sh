#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The example files are what examples/make-examples.sh writes, and the
# examples' Makefile converts them with the built program:
#   check_examples.sh EXAMPLES_DIR XPKLINK
set -euo pipefail
examples=$1 xpklink=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$examples/make-examples.sh" "$examples/Makefile" "$work/"
"$work/make-examples.sh"
cmp "$work/CALENDAR.BIN" "$examples/CALENDAR.BIN"
cmp "$work/CALENDAR.CPY" "$examples/CALENDAR.CPY"

env -u TERM make -s -C "$work" XPKLINK="$xpklink" </dev/null
first=$(head -1 "$work/CALENDAR.QRN")
[ "$first" = $'\tMEMBER(\'?\')\r' ] || { echo "unexpected module: $first" >&2; exit 1; }
grep -q $'^\tBINID = BININIT(1,\'CALENDAR.BIN\')\r$' "$work/CALENDAR.QRN"
[ "$(grep -c $'^\tROUTINEID = BINID+' "$work/CALENDAR.QRN")" -eq 6 ]
echo "examples convert"
