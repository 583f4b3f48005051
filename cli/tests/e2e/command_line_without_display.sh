#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's --help, --version, --print and wrong options, with no display at all:
# each must answer and end with its own status, never try to open the window. And the
# window itself without a display, or with a window-system plug-in that does not load: status
# 1, no abort, and the program's own line last.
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

# --print, in New York: a known moment as lines and as JSON, then the two kinds of failure.
export TZ=America/New_York
run --print --local "2000-01-01 07:00"
[[ $status == 0 && ! -s $err ]] || fail "--print: status $status, $(head -1 "$err")"
grep -qx "UTC: 2000-01-01T12:00:00.000Z" "$out" || fail "--print: $(cat "$out")"
grep -qx "Julian Date: 2451545.0000" "$out" || fail "--print: $(cat "$out")"
grep -qx "Daylight saving: Standard Time" "$out" || fail "--print: $(cat "$out")"
grep -qx "Picture: images/moonphase48.jpg" "$out" || fail "--print: $(cat "$out")"
run --print --json --utc "2000-01-01 12:00"
[[ $status == 0 ]] || fail "--print --json: status $status"
python3 -c '
import json, sys
report = json.load(open(sys.argv[1]))
assert report["local"] == "2000-01-01T07:00:00.000", report
assert report["julianDate"] == 2451545 and report["dayOfYear"] == 1, report
assert report["julianDateText"] == "2451545.0000", report
assert report["picture"] == "images/moonphase%d.jpg" % report["phaseIndex"], report
' "$out" || fail "--print --json: $(cat "$out")"
run --print --local "2010-02-29 12:00"
[[ $status == 2 && ! -s $out && $(wc -l <"$err") == 1 ]] \
    || fail "a date that does not exist: status $status, $(cat "$err")"
grep -q "2010-02-29 is not a date" "$err" || fail "a date that does not exist: $(cat "$err")"
run --print --local "9999-12-31 23:00"
[[ $status == 1 && $(cat "$err") == "lunivar: Failed to set calendar date or time." ]] \
    || fail "beyond the range: status $status, $(cat "$err")"
# A zone the US-zone test does not count: the indicator is not shown.
TZ=America/Phoenix run --print --local "2000-01-01 07:00"
grep -qx "Daylight saving: (not shown for this zone)" "$out" || fail "--print: $(cat "$out")"

# The window: no display at all, an X display that is not there, a plug-in that does not load.
# Each ends with status 1 (not SIGABRT's 134), and the last line is the program's.
window() {
    local expected=$1
    shift
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=x11 "$@" \
        timeout 20 "$binary" "${window_options[@]}" >"$out" 2>"$err" || status=$?
    [[ $status == 1 && $(tail -1 "$err") == "$expected" ]] \
        || fail "${window_options[*]} $*: status $status, $(cat "$err")"
}
window_options=()
window "lunivar: cannot open a window: no display (set DISPLAY, or use -platform offscreen, or --print)"
window_options=(-platform xcb)
window "lunivar: cannot open a window: no display (set DISPLAY, or use -platform offscreen, or --print)"
window_options=()
window "lunivar: cannot open a window: the display \":97\" cannot be reached (check DISPLAY, or use -platform offscreen, or --print)" \
    DISPLAY=:97
window_options=(-platform bogus)
window "lunivar: cannot open a window: the window-system plug-in \"bogus\" did not load (--help-all tells of -platform; or use --print)"
window_options=()
window "lunivar: cannot open a window: the window-system plug-in \"bogus\" did not load (--help-all tells of -platform; or use --print)" \
    QT_QPA_PLATFORM=bogus
echo "1 passed, 0 failed"
