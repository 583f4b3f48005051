#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Lunivar and a bare Qt window alternately under Xvfb and reports, side by side,
# the median time to the first mapped and the first painted window and the median peak
# memory. Both start from the same folder holding images/.
# Usage: bench/startup/run.sh [runs]   (default 20 of each)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-20}

scripts/setup.sh test
cmake --preset default >/dev/null
cmake --build --preset default --target lunivar bare_window first_paint >/dev/null
build=$PWD/build/default
title=$(<"$build/bench/startup/program_title.txt")

work=$(mktemp -d)
cp -r images "$work/images"
source scripts/xvfb.sh
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb || { echo "The private X server did not start." >&2; exit 1; }
export TZ=America/New_York

cd "$work"
for i in $(seq "$runs"); do
    "$build/bench/startup/first_paint" "$title" "$build/ui/lunivar" >>lunivar.txt
    "$build/bench/startup/first_paint" "Bare Qt window" "$build/bench/startup/bare_window" >>bare.txt
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
report() {
    printf '%-16s %10s %10s %12s\n' "$1" \
        "$(cut -d' ' -f1 "$2" | median)" "$(cut -d' ' -f2 "$2" | median)" \
        "$(cut -d' ' -f3 "$2" | median)"
}
printf '%-16s %10s %10s %12s\n' "median of $runs" "mapped ms" "painted ms" "peak RSS kB"
report "Lunivar" lunivar.txt
report "bare Qt window" bare.txt
awk 'NR == FNR { l[FNR] = $2; m[FNR] = $3; next } { lt += l[FNR]; bt += $2; lm += m[FNR]; bm += $3 }
     END { printf "ratio (means): painted %.2f x, memory %.2f x\n", lt / bt, lm / bm }' lunivar.txt bare.txt
