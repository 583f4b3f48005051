#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Lunivar and a bare Qt window alternately under Xvfb and reports, side by side,
# the median time to the first mapped, the first painted and the complete window and the
# median peak memory; then, for the complete window and for peak memory, the median,
# minimum and maximum of the ratios Lunivar / bare window taken pair by pair. Both start
# from the same folder holding images/; the first of each pair alternates, so that neither
# always finds the caches warmed by the other.
# Lunivar's window is complete at the first frame whose display (Julian Date, day of year,
# picture, phase) is the one it settles on: the values of the first update, not the
# placeholders. The bare window shows everything at its first paint.
# Usage: bench/startup/run.sh [pairs]   (default 21)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-21}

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

# The display panel in window pixels: the main panel at (4, 4), the display at (4, 164).
lunivar() {
    "$build/bench/startup/first_paint" --watch 8,168,197,125 "$title" "$build/lunivar" \
        >>lunivar.txt
}
bare() {
    "$build/bench/startup/first_paint" "Bare Qt window" "$build/bench/startup/bare_window" >>bare.txt
}

cd "$work"
for i in $(seq "$runs"); do
    if ((i % 2)); then lunivar; bare; else bare; lunivar; fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
report() {
    printf '%-16s %10s %10s %12s %12s\n' "$1" \
        "$(cut -d' ' -f1 "$2" | median)" "$(cut -d' ' -f2 "$2" | median)" \
        "$(cut -d' ' -f4 "$2" | median)" "$(cut -d' ' -f3 "$2" | median)"
}
printf '%-16s %10s %10s %12s %12s\n' "median of $runs" "mapped ms" "painted ms" "complete ms" \
    "peak RSS kB"
report "Lunivar" lunivar.txt
report "bare Qt window" bare.txt
awk 'NR == FNR { l[FNR] = $2; m[FNR] = $3; next } { lt += l[FNR]; bt += $2; lm += m[FNR]; bm += $3 }
     END { printf "ratio (means): painted %.2f x, memory %.2f x\n", lt / bt, lm / bm }' lunivar.txt bare.txt
# Per pair: Lunivar's figure over the bare window's, in the column given.
ratios() { paste -d' ' "lunivar.txt" "bare.txt" | awk -v c="$1" -v n="$(head -1 bare.txt | wc -w)" \
    '{ printf "%.4f\n", $c / $(c + n) }'; }
spread() {
    local values
    values=$(ratios "$2" | sort -n)
    printf 'ratio per pair, %-15s median %.2f x (min %.2f, max %.2f)\n' "$1:" \
        "$(median <<<"$values")" "$(head -1 <<<"$values")" "$(tail -1 <<<"$values")"
}
spread "first paint" 2
spread "complete window" 4
spread "peak memory" 3
