#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the picture fuzzer with clang and runs it for a bounded time (default 60 s) on a
# seed corpus made from the Moon pictures (the files themselves, truncated copies and
# bit-flipped copies) and from files crafted to cost the decoder most (scan floods, the
# largest coefficients, huge claimed sizes). A crash, a leak, a sanitizer report or an input
# that takes over 2 s (the decoder's work is bounded far below that) fails the run.
# Usage: fuzz/run.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/setup.sh fuzz
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz

corpus=$PWD/build/fuzz/corpus
mkdir -p "$corpus"
for k in 0 7 14 29 44 58; do
    src=images/moonphase$k.jpg
    cp "$src" "$corpus/phase$k.jpg"
    size=$(stat -c %s "$src")
    head -c $((size / 2)) "$src" >"$corpus/phase$k-half.jpg"
    head -c 700 "$src" >"$corpus/phase$k-header.jpg"
    # One flipped bit in the header and one in the scan data.
    python3 - "$src" "$corpus/phase$k-flipped.jpg" <<'PY'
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
build/fuzz/picture_seeds "$corpus"
findings=$PWD/build/fuzz/findings
mkdir -p "$findings"
set +e
build/fuzz/picture_fuzzer "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -max_len=65536 -timeout=2 -print_final_stats=1 -artifact_prefix="$findings/" \
    >build/fuzz/last-run.log 2>&1
status=$?
set -e
grep -E '^(#[0-9]+ +(INITED|DONE)|stat::(number_of_executed_units|peak_rss)|==[0-9]+==|SUMMARY)' \
    build/fuzz/last-run.log || true
[[ $status == 0 ]] || { echo "FAIL: the fuzzer found a problem (exit $status; $findings)"; exit 1; }
echo "1 passed, 0 failed"
