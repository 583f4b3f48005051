#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of the command line, byte for byte: a million moments across years 1 to 9999
# (a few bad or beyond the range, some with CRLF) through the batch in JSON and in rows, in
# three zones, standard output and standard error; then the plain form of single calls.
# For a change that must not change the output: run it with the build from before. The
# messages name the program, so both binaries must have the same file name (old/lunivar and
# new/lunivar, say).
# Usage: bench/cli/compare.sh OLD_BINARY NEW_BINARY [count] [single calls]
set -euo pipefail
old=$1
new=$2
count=${3:-1000000}
singles=${4:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$count" "$singles" "$work" <<'PY'
import random, sys
count, singles, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rng = random.Random(20261217)
def moment():
    year = rng.randint(1, 9999)
    month = rng.randint(1, 12)
    leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
    days = [31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]
    text = "%04d-%02d-%02d %02d:%02d" % (year, month, rng.randint(1, days),
                                          rng.randint(0, 23), rng.randint(0, 59))
    form = rng.random()
    if form < 0.6:
        text += ":%02d.%03d" % (rng.randint(0, 59), rng.randint(0, 999))
    elif form < 0.8:
        text += ":%02d" % rng.randint(0, 59)
    return text
with open(work + "/moments.txt", "w", newline="") as out:
    for _ in range(count):
        r = rng.random()
        line = moment()
        if r < 0.002:
            line = "2010-02-30 12:00"
        elif r < 0.004:
            line = "not a \"moment\"\t"
        out.write(line + ("\r\n" if r > 0.995 else "\n"))
with open(work + "/singles.txt", "w") as out:
    for _ in range(singles):
        out.write(moment() + "\n")
PY

status=0
zones=("America/New_York en_US.UTF-8" "Europe/Berlin de_DE.UTF-8" "Pacific/Honolulu en_US.UTF-8")
for zone in "${zones[@]}"; do
    read -r tz locale <<<"$zone"
    for form in "--utc - --json" "--local - --json" "--utc -" "--local -"; do
        for side in old new; do
            binary=${!side}
            # shellcheck disable=SC2086
            TZ=$tz LC_ALL=$locale "$binary" --print $form <"$work/moments.txt" \
                2>"$work/$side.err" | sha256sum >"$work/$side.out" || true
        done
        if cmp -s "$work/old.out" "$work/new.out" && cmp -s "$work/old.err" "$work/new.err"; then
            echo "same: $tz $form ($(wc -l <"$work/new.err") lines on standard error)"
        else
            echo "DIFFERENT: $tz $form"
            status=1
        fi
    done
    # The plain form, one call a moment, typed into either pair.
    : >"$work/old.plain"
    : >"$work/new.plain"
    n=0
    while read -r text; do
        n=$((n + 1))
        ((n % 3 == ${#tz} % 3)) || continue
        option=--local
        ((n % 2)) && option=--utc
        for side in old new; do
            binary=${!side}
            { TZ=$tz LC_ALL=$locale "$binary" --print "$option" "$text" 2>&1 || echo "status $?"; } \
                >>"$work/$side.plain"
        done
    done <"$work/singles.txt"
    if cmp -s "$work/old.plain" "$work/new.plain"; then
        echo "same: $tz plain single calls ($(grep -c '^Local' "$work/new.plain") answers)"
    else
        echo "DIFFERENT: $tz plain single calls"
        diff "$work/old.plain" "$work/new.plain" | head -5
        status=1
    fi
done
exit $status
