#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the example XPK binary CALENDAR.BIN and its prototype file
# CALENDAR.CPY into this folder, byte by byte. README.md here lists the
# routines.
set -euo pipefail
cd "$(dirname "$0")"

# The bytes of one routine as printf escapes: its 17-byte descriptor (the
# name NUL-padded to 13 bytes, two unused bytes, 0 for a procedure or 1 for a
# function, the parameter count), then one 7-byte descriptor per parameter:
# its type (0 STRING, 1 SHORT, 2 LONG, 3 SREAL) and six unused bytes.
routine() {
    local name=$1 function=$2 pad
    shift 2
    printf '%s' "$name"
    for ((pad = ${#name}; pad < 13; pad++)); do printf '\\000'; done
    printf '\\000\\000\\%03o\\%03o' "$function" $#
    for type in "$@"; do
        printf '\\%03o\\000\\000\\000\\000\\000\\000' "$type"
    done
}

table='BIO\000\000\000\000\000\000\006'  # the signature, six unused bytes, six routines
table+=$(routine SETDATE 0 1 1 1)        # SETDATE(SHORT, SHORT, SHORT)
table+=$(routine WEEKDAY 1 2)            # WEEKDAY(LONG): SHORT
table+=$(routine DAYNAME 1 1)            # DAYNAME(SHORT): STRING
table+=$(routine JULIAN 1 0)             # JULIAN(STRING): LONG
table+=$(routine MOONAGE 1 2)            # MOONAGE(LONG): SREAL
table+=$(routine RESETCAL 0)             # RESETCAL()
# shellcheck disable=SC2059
printf "$table" >CALENDAR.BIN

printf '%s\r\n' \
    '! The Quorlin 2.1 prototypes of the CALENDAR XPK binary' \
    '  MAP' \
    '    MODULE(CALENDAR)' \
    '      SETDATE(SHORT,SHORT,SHORT)' \
    '      FUNC(WEEKDAY),WORD' \
    '      FUNC(DAYNAME),STRING' \
    '      FUNC(JULIAN),LONG' \
    '      FUNC(MOONAGE),REAL' \
    '      RESETCAL' \
    '    .' \
    '  .' >CALENDAR.CPY
