#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A million moments, side by side: the whole run of `lunivar --print --utc - --json`, from
# start to exit with its output to /dev/null, against astropy's conversion of the same
# moments alone, inside Python after the import and the reading of the file. Three rounds
# of one each; prints each round, the medians and their ratio.
# Usage: bench/cli/run.sh [lunivar binary] [count]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../../build/default/ui/lunivar}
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

# Three rounds, each timing Lunivar's whole run and then astropy's conversion, so that both
# of a round see the machine in the same state: its speed drifts over seconds here. Lunivar
# is started from the same Python process, and timed as a whole process from start to exit.
TZ=UTC /usr/bin/python3 - "$moments" "$binary" <<'PY'
import statistics, subprocess, sys, time
from astropy.time import Time
path, binary = sys.argv[1], sys.argv[2]
with open(path) as f:
    moments = f.read().splitlines()
rounds = []
for _ in range(3):
    with open(path, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run([binary, "--print", "--utc", "-", "--json"], stdin=stdin,
                       stdout=subprocess.DEVNULL, check=True)
        lunivar = time.perf_counter() - start
    start = time.perf_counter()
    Time(moments, format="iso", scale="tai").jd
    astropy = time.perf_counter() - start
    rounds.append((lunivar, astropy))
print("moments: %d" % len(moments))
for lunivar, astropy in rounds:
    print("round: lunivar %.3f s, astropy %.3f s, astropy / lunivar %.2f"
          % (lunivar, astropy, astropy / lunivar))
lunivar_median = statistics.median(r[0] for r in rounds)
astropy_median = statistics.median(r[1] for r in rounds)
print("lunivar --print --utc - --json, whole run (median of 3): %.3f s" % lunivar_median)
print("astropy Time(...).jd alone (median of 3):                %.3f s" % astropy_median)
print("astropy / lunivar: %.2f" % (astropy_median / lunivar_median))
PY
