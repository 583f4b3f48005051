#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the picture fuzzer with clang against a libjpeg-turbo instrumented as our code is
# (fuzz/build-libjpeg.sh) and runs it for a bounded time, default 60 s, on a corpus kept
# between runs in build/fuzz/corpus. It starts from the committed corpus (fuzz/corpus), the
# inputs of past findings (fuzz/seeds), the Moon pictures (whole, truncated, bit-flipped)
# and files crafted to cost the decoder most (scan floods, the largest coefficients, huge
# claimed sizes, 4 MiB of restart markers or tiny segments). Inputs go up to 256 KiB (a
# larger seed is cut there), or up to the loader's 4 MiB cap in a run of 10 minutes or
# more. A crash, a leak, a sanitizer report, a single allocation over
# 64 MiB or an input that runs for over 30 s (a hang: the sanitizers slow a 4 MiB marker
# flood to seconds on a busy machine) fails the run. Then the corpus is replayed
# through the release build's picture_bench, which fails the run when an update takes more
# than 64 MiB, a picture drawn took more than 20 ms of CPU, or a picture libjpeg decodes in
# 5 ms was refused; it prints the worst CPU times per update and of a first load.
# Usage: fuzz/run.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
max_len=262144
if ((seconds >= 600)); then
    max_len=4194304
fi

scripts/setup.sh fuzz
work=$PWD/build/fuzz
# The same instrumentation as lunivar_target_defaults gives our targets with LUNIVAR_FUZZ.
fuzz/build-libjpeg.sh "$work" "$(grep -v '^#' scripts/sanitizer-flags) -fsanitize=fuzzer-no-link -g -O1"
cmake -S . -B "$work/cmake" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUNIVAR_FUZZ=ON -DBUILD_TESTING=OFF \
    -DLUNIVAR_BENCHMARKS=OFF -DJPEG_INCLUDE_DIR="$work/libjpeg/include" \
    -DJPEG_LIBRARY="$work/libjpeg/libjpeg.a" >/dev/null
cmake --build "$work/cmake" --target picture_fuzzer picture_seeds moment_text_fuzzer

corpus=$work/corpus
seeds=$work/seeds
mkdir -p "$corpus" "$seeds"
for k in 0 7 14 29 44 58; do
    src=images/moonphase$k.jpg
    cp "$src" "$seeds/phase$k.jpg"
    size=$(stat -c %s "$src")
    head -c $((size / 2)) "$src" >"$seeds/phase$k-half.jpg"
    head -c 700 "$src" >"$seeds/phase$k-header.jpg"
    # One flipped bit in the header and one in the scan data.
    python3 - "$src" "$seeds/phase$k-flipped.jpg" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[20] ^= 0x10
data[len(data) * 2 // 3] ^= 0x01
open(sys.argv[2], "wb").write(data)
PY
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
"$work/cmake/fuzz/picture_seeds" "$seeds"
findings=$work/findings
mkdir -p "$findings"
# New inputs go to the first folder, the kept corpus; the others are only read.
folders=("$corpus" "$seeds")
for kept in fuzz/corpus fuzz/seeds; do
    if [[ -d $kept ]]; then
        folders+=("$kept")
    fi
done
set +e
"$work/cmake/fuzz/picture_fuzzer" "${folders[@]}" -max_total_time="$seconds" \
    -max_len="$max_len" -dict=fuzz/jpeg.dict -malloc_limit_mb=64 -rss_limit_mb=2048 \
    -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/" \
    >"$work/last-run.log" 2>&1
status=$?
set -e
grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::(number_of_executed_units|peak_rss)|==[0-9]+==|SUMMARY)' \
    "$work/last-run.log" || true
[[ $status == 0 ]] || { echo "FAIL: the fuzzer found a problem (exit $status; $findings)"; exit 1; }

# The command line's moment text and number writers, for half as long, from a few texts.
text_corpus=$work/moment-text-corpus
mkdir -p "$text_corpus"
for text in "2010-03-14 02:30" "2010-03-14T02:30:15.250" "0001-01-01 00:00:00" \
    "9999-12-31 23:59:59.999" "2000-02-29 12:00" "2451545.0000123"; do
    printf '%s' "$text" >"$text_corpus/$(printf '%s' "$text" | sha1sum | cut -c1-16)"
done
set +e
"$work/cmake/fuzz/moment_text_fuzzer" "$text_corpus" -max_total_time=$((seconds / 2 + 1)) \
    -max_len=64 -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/moment-text-" \
    >"$work/moment-text-run.log" 2>&1
status=$?
set -e
grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|==[0-9]+==|SUMMARY)' \
    "$work/moment-text-run.log" || true
[[ $status == 0 ]] || { echo "FAIL: the moment text fuzzer found a problem (exit $status)"; exit 1; }

# The bounds per update, in the release build, where the sanitizers neither slow the
# decoder nor add to its memory: every input replayed as display updates, each loaded from
# its path 21 times after a Moon picture, and once in a fresh process (picture_bench
# --replay). libFuzzer's malloc limit only sees single allocations; the replay sees the
# peak of an update. The replay fails when an update passes 64 MiB, when a picture drawn
# took more than 20 ms of CPU in an update or its first load, or when a picture that
# libjpeg alone decodes in 5 ms was refused: CPU time on a machine shared with other work
# varies, so a failure of time is rerun on an idle machine before it is believed.
cmake --preset default >/dev/null
cmake --build --preset default --target picture_bench >/dev/null
set +e
report=$(build/default/bench/picture_bench --replay "${folders[@]}")
status=$?
set -e
grep -E '^(folder|files|worst median|worst max|worst first load|peak extra memory|refused though|    |FAIL)' \
    <<<"$report" || true
if ((status != 0)); then
    echo "FAIL: picture_bench --replay found updates past their bounds (exit $status)"
    exit 1
fi
echo "2 passed, 0 failed"
