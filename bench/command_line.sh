#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times a whole-process command-line generation of the largest case against
# cp of the same input bytes to the output's size, and the same generation
# with -v (its 16,831 progress lines to standard error) against it without,
# side by side in one run:
#   bench/command_line.sh [XPKLINK]        (default: build/xpklink)
# The largest case: 255 functions of 64 parameters each, and a prototype file
# of 65,471 bytes that declares them at its end. Uses hyperfine when it is
# there (scripts/install-deps.sh bench), else a plain loop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
xpklink=$(realpath "${1:-$root/build/xpklink}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The binary: the header, then per routine its 17-byte descriptor (name
# NUL-padded to 13 bytes, two unused bytes, function flag 1, 64 parameters)
# and 64 parameter descriptors of the four types in turn.
params=''
for ((p = 0; p < 64; p++)); do
    params+="\\00$((p % 4))\\000\\000\\000\\000\\000\\000"
done
table='BIO\000\000\000\000\000\000\377'
for ((i = 1; i <= 255; i++)); do
    table+="$(printf 'FN%05d' "$i")\\000\\000\\000\\000\\000\\000\\000\\000\\001\\100$params"
done
# shellcheck disable=SC2059
printf "$table" >WORST.BIN

# The prototype file: filler lines, then the 255 declarations at its end.
declarations=$(for ((i = 1; i <= 255; i++)); do printf 'FUNC(FN%05d),LONG\r\n' "$i"; done)
size=65471
filler=$((size - ${#declarations}))
{
    line=$(printf '%-58s\r\n' '  the declarations of the routines follow below,')
    for ((n = 0; n + ${#line} <= filler; n += ${#line})); do printf '%s' "$line"; done
    printf '%*s' $((filler % ${#line})) ''
    printf '%s' "$declarations"
} >WORST.CPY
[ "$(stat -c %s WORST.CPY)" -eq "$size" ] || { echo "prototype file is not $size bytes" >&2; exit 1; }

env -u TERM "$xpklink" WORST.BIN WORST.CPY WORST.QRN </dev/null
out_size=$(stat -c %s WORST.QRN)
# The input bytes, repeated as needed, cut to the output's size.
: >COPY.IN
while [ "$(stat -c %s COPY.IN)" -lt "$out_size" ]; do
    cat WORST.BIN WORST.CPY >>COPY.IN
done
truncate -s "$out_size" COPY.IN
echo "binary $(stat -c %s WORST.BIN) bytes, prototypes $size bytes, module $out_size bytes"

generate=("$xpklink" WORST.BIN WORST.CPY WORST.QRN)
verbose=("$xpklink" -v WORST.BIN WORST.CPY WORST.QRN)
copy=(cp COPY.IN COPY.OUT)
launch=("$xpklink" --version)  # the process alone: loading, no conversion
# cp does not make its copy durable; the module is (fsync before the rename):
# a copy with fsync beside it shows what that costs on this disk.
durable=(dd if=COPY.IN of=COPY.DUR bs=1M conv=fsync status=none)
if command -v hyperfine >/dev/null; then
    # hyperfine sends the commands' standard output and error to /dev/null.
    hyperfine -N --warmup 20 --min-runs 300 --export-csv times.csv \
        "${generate[*]}" "${copy[*]}" "${launch[*]}" "${durable[*]}" "${verbose[*]}" >&2
    xpk=$(awk -F, 'NR == 2 {print $2}' times.csv)
    cpt=$(awk -F, 'NR == 3 {print $2}' times.csv)
    sta=$(awk -F, 'NR == 4 {print $2}' times.csv)
    dur=$(awk -F, 'NR == 5 {print $2}' times.csv)
    ver=$(awk -F, 'NR == 6 {print $2}' times.csv)
else
    runs=300
    time_of() {
        local start end
        start=$(date +%s%N)
        for ((r = 0; r < runs; r++)); do "$@" </dev/null 2>/dev/null; done
        end=$(date +%s%N)
        awk -v ns=$((end - start)) -v n=$runs 'BEGIN {print ns / n / 1e9}'
    }
    xpk=$(time_of env -u TERM "${generate[@]}")
    cpt=$(time_of "${copy[@]}")
    sta=$(time_of "${launch[@]}")
    dur=$(time_of "${durable[@]}")
    ver=$(time_of env -u TERM "${verbose[@]}")
fi
awk -v x="$xpk" -v c="$cpt" -v s="$sta" -v d="$dur" -v v="$ver" 'BEGIN {
    printf "xpklink            %8.3f ms\ncp                 %8.3f ms\n", x * 1000, c * 1000
    printf "ratio              %8.2f (target: at most 1.5)\n", x / c
    printf "xpklink -v         %8.3f ms (16,831 progress lines to /dev/null)\n", v * 1000
    printf "-v ratio           %8.2f (target: at most 1.5 of xpklink without -v)\n", v / x
    printf "xpklink --version  %8.3f ms (starting the process alone)\n", s * 1000
    printf "copy with fsync    %8.3f ms (dd conv=fsync: a durable copy)\n", d * 1000 }'
