#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's --help, --version and a wrong option, with no display at all: each
# must answer and end with its own status, never try to open the window.
# Usage: command_line_without_display.sh <lunivar binary> <expected version>
set -euo pipefail
binary=$1
version=$2
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs the program without any display; sets status.
run() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$binary" "$@" \
        >"$out" 2>"$err" || status=$?
}

run --help
[[ $status == 0 && $(head -1 "$out") == "Usage: $binary [options]" && ! -s $err ]] \
    || fail "--help: status $status, $(head -1 "$out") $(head -1 "$err")"
run --version
[[ $status == 0 && $(cat "$out") == "lunivar $version" && ! -s $err ]] \
    || fail "--version: status $status, '$(cat "$out")' $(head -1 "$err")"
run -platform xcb --no-such-option
[[ $status == 2 && ! -s $out && $(head -1 "$err") == "lunivar: Unknown option 'no-such-option'." ]] \
    || fail "a wrong option: status $status, $(head -1 "$err")"
grep -qx "Usage: $binary \[options\]" "$err" || fail "a wrong option: no usage on standard error"
echo "1 passed, 0 failed"
