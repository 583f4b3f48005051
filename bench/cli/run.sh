#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A million moments, side by side: the whole run of `lunivar --print --utc - --json`, from
# start to exit with its output to /dev/null, against astropy's conversion of the same
# moments alone, inside Python after the import and the reading of the file. Median of three
# each, in the same run; prints both and their ratio.
# Usage: bench/cli/run.sh [lunivar binary] [count]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../../build/default/lunivar}
count=${2:-1000000}
[[ -x $binary ]] || { echo "no program at $binary: build it first" >&2; exit 1; }

# Debian's astropy, installed here only when missing (the README's set-up does not need it).
if ! /usr/bin/python3 -c 'import astropy' 2>/dev/null; then
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends python3-astropy
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
moments=$work/moments.txt
# A fixed seed: the same moments on every run and every machine.
/usr/bin/python3 - "$count" "$moments" <<'PY'
import random, sys
count, path = int(sys.argv[1]), sys.argv[2]
rng = random.Random(20261216)
with open(path, "w") as out:
    for _ in range(count):
        year = rng.randint(1900, 2100)
        month = rng.randint(1, 12)
        days = [31, 29 if year % 4 == 0 and (year % 100 != 0 or year % 400 == 0) else 28,
                31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]
        out.write("%04d-%02d-%02d %02d:%02d:%02d.%03d\n" % (
            year, month, rng.randint(1, days), rng.randint(0, 23), rng.randint(0, 59),
            rng.randint(0, 59), rng.randint(0, 999)))
PY

median() { sort -g | sed -n 2p; }

lunivar_times=()
for _ in 1 2 3; do
    start=$(date +%s.%N)
    TZ=UTC "$binary" --print --utc - --json <"$moments" >/dev/null
    end=$(date +%s.%N)
    lunivar_times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
done

astropy_times=$(/usr/bin/python3 - "$moments" <<'PY'
import sys, time
from astropy.time import Time
with open(sys.argv[1]) as f:
    moments = f.read().splitlines()
for _ in range(3):
    start = time.perf_counter()
    Time(moments, format="iso", scale="tai").jd
    print(time.perf_counter() - start)
PY
)

lunivar_median=$(printf '%s\n' "${lunivar_times[@]}" | median)
astropy_median=$(echo "$astropy_times" | median)
printf 'moments: %d\n' "$count"
printf 'lunivar --print --utc - --json, whole run (median of 3): %.3f s\n' "$lunivar_median"
printf 'astropy Time(...).jd alone (median of 3):                %.3f s\n' "$astropy_median"
awk -v a="$astropy_median" -v l="$lunivar_median" 'BEGIN { printf "astropy / lunivar: %.2f\n", a / l }'
