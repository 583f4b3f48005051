#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the real program on a private X server, started from a folder that holds
# images/. Its window must appear with the given title and client size, show a Moon
# picture and the current Julian Date, step one day on a click of the day row's right
# arrow, and end with exit code 0 when closed.
# Usage: window_under_xvfb.sh <lunivar binary> <window title> <images folder> [screenshot folder]
# Needs the display's tools: Xvfb, xdotool, xwininfo, xdpyinfo, xwd, ImageMagick, python3.
set -euo pipefail
binary=$1
title=$2
images=$3
shots=${4:-$(mktemp -d)}

work=$(mktemp -d)
cp -r "$images" "$work/images"
mkdir -p "$shots"
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/../../../scripts/xvfb.sh"
source "$(dirname "$0")/screen_checks.sh"
# The title as a regular expression that matches it alone.
title_pattern="^$(escape_pattern "$title")\$"
app=""
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb || fail "Xvfb did not start"
display=$DISPLAY
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "the X server on $display does not answer"

# LUNIVAR_WORKDIR runs the program in place (an installed launcher's folder); otherwise
# from a scratch copy of the pictures.
rundir=${LUNIVAR_WORKDIR:-$work}
(cd "$rundir" && exec env TZ=America/New_York "$binary") &
app=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "$title_pattern" 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || fail "no window titled '$title'"

geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
[[ "$width" == 213 && "$height" == 301 ]] || fail "client area ${width}x${height}, not 213x301"
echo "window at $left,$top, ${width}x${height}"

shot() { xwd -root -silent | convert xwd:- -crop "213x301+$left+$top" +repage "$shots/$1"; }
# Mean brightness (0..1) of a rectangle of the window: width height x y.
mean() { convert "$shots/$1" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format '%[fx:mean]' info:; }


# The picture box lies at 100,173 of the window (panels 4+4, display panel at 164, box 92,5);
# the Julian Date label (white on black) at 23,207 is filled by the first update.
settle start.png 'lit "$(mean start.png 100 90 100 173)" 0.03 && lit "$(mean start.png 80 13 23 207)" 0.05' \
    || fail "no Moon picture or no Julian Date after start-up"
echo "moon brightness $(mean start.png 100 90 100 173), Julian Date label $(mean start.png 80 13 23 207)"

# One click on the day row's right arrow: the label's text changes.
label_of() { convert "$shots/$1" -crop 80x13+23+207 +repage rgb:- | md5sum; }
before=$(label_of start.png)
xdotool mousemove --window "$window" 190 123 click 1
settle stepped.png '[[ "$(label_of stepped.png)" != "$before" ]]' \
    || fail "a click on the day row's right arrow left the Julian Date unchanged"

python3 "$(dirname "$0")/close_window.py" "$window"
status=0
wait "$app" || status=$?
app=""
[[ "$status" == 0 ]] || fail "exit code $status after closing"
echo "1 passed, 0 failed"
