#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on Wayland: the real program as a client of Weston, with Qt's Wayland plug-in
# and no X display of its own. Its window must ask for the given title and a fixed
# 213 x 301 client area, show that area with a Moon picture and the Julian Date, step one
# day on a click of the day row's right arrow, open the about box modally and close it,
# and end with exit code 0 when the close button of its title bar is clicked.
#
# Weston's headless back end has no seat: nothing could click. So Weston runs on its X11
# back end inside a private Xvfb, only to give it a mouse and a keyboard that xdotool drives
# and a screen that xwd reads; the program itself never sees X. What the program asks of
# the compositor is read from libwayland's protocol log (WAYLAND_DEBUG), which the program
# does not write itself.
# Usage: window_under_weston.sh <lunivar binary> <window title> <images folder> [screenshot folder]
# Needs: weston, Qt's Wayland plug-in (qt6-wayland), Xvfb, xdotool, xwd, ImageMagick.
set -euo pipefail
binary=$1
title=$2
images=$3
shots=${4:-$(mktemp -d)}

work=$(mktemp -d)
runtime=$(mktemp -d) # XDG_RUNTIME_DIR: private to us, mode 0700 as Wayland wants it
cp -r "$images" "$work/images"
mkdir -p "$shots"
fail() {
    echo "FAIL: $*"
    [[ -s $work/weston.log ]] && sed 's/^/weston: /' "$work/weston.log" | tail -20
    # The program's own messages, between the protocol's.
    [[ -s $work/protocol.log ]] && grep -v '^\[' "$work/protocol.log" | sed 's/^/lunivar: /' | tail -60
    exit 1
}
source "$(dirname "$0")/../../../scripts/xvfb.sh"
source "$(dirname "$0")/screen_checks.sh"
app=""
weston=""
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
    [[ -n "$weston" ]] && { kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null; } || true
    stop_xvfb
    rm -rf "$work" "$runtime"
}
trap cleanup EXIT

start_xvfb || fail "Xvfb did not start"
socket=lunivar-e2e
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --no-config \
    --socket="$socket" --idle-time=0 --width=640 --height=480 --log="$work/weston.log" &
weston=$!
output=""
for _ in $(seq 100); do
    # Weston's output is an X window of that name (xdotool's search does not find it).
    output=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ { print $1; exit }')
    [[ -n "$output" && -S $runtime/$socket ]] && break
    sleep 0.1
done
[[ -n "$output" && -S $runtime/$socket ]] || fail "Weston did not start"
# Weston 10's X11 back end (Debian 12) follows the pointer only once it has entered the
# output's window, and Xvfb starts it at the screen's centre, inside: move it out first
# (to the screen's far corner, off the 640 x 480 output), so that the first move in enters.
xdotool mousemove 1023 767

(cd "$work" && exec env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
    QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 TZ=America/New_York "$binary") \
    2>"$work/protocol.log" &
app=$!

# Requests of the program, as libwayland logs them: "-> interface@id.request(arguments)",
# or "interface#id" from libwayland 1.23 on (Debian 13), in the arguments too; the patterns
# take either. Takes an extended regular expression of "interface@id.request(arguments)";
# looks from line $since of the log on (object ids are used again once their objects are
# gone).
since=1
# (grep reads to the end, not -q: under pipefail an early exit would fail the pipe.)
requested() { tail -n "+$since" "$work/protocol.log" | grep -E -- "-> $1" >/dev/null; }
toplevel='xdg_toplevel[@#][0-9]+'
titled="$toplevel\\.set_title\\(\"$(escape_pattern "$title")\"\\)"
for _ in $(seq 100); do
    requested "$titled" && break
    kill -0 "$app" 2>/dev/null || fail "the program ended"
    sleep 0.2
done
requested "$titled" || fail "no window titled '$title'"
for request in 'set_min_size\(213, 301\)' 'set_max_size\(213, 301\)' \
               'set_app_id\("org\.lunivar\.Lunivar"\)'; do
    requested "$toplevel\\.$request" || fail "the window never asked for ${request//\\/}"
done

shot() { xwd -id "$output" -silent | convert xwd:- "$shots/$1"; }
# Bounding box (WxH+X+Y) of the fuchsia pixels of a screenshot.
fuchsia() { convert "$shots/$1" -fill black +opaque '#ff00ff' -format '%@' info: 2>/dev/null; }
# The fuchsia pixels along one row or column (a crop of a screenshot): "count first last",
# positions along field 1 (x, for a row) or 2 (y, for a column) of ImageMagick's text dump.
run() {
    convert "$shots/$1" -crop "$2" +repage txt:- | awk -F'[,:]' -v axis="$3" \
        '/#FF00FF/ { p = $axis; if (n++ == 0) first = p; last = p } END { print n + 0, first, last }'
}
# Mean brightness (0..1) of a rectangle of the client area: width height x y.
mean() { convert "$shots/$1" -crop "$2x$3+$((left + $4))+$((top + $5))" +repage -colorspace Gray -format '%[fx:mean]' info:; }
label_of() { convert "$shots/$1" -crop "80x13+$((left + 23))+$((top + 207))" +repage rgb:- | md5sum; }

# The compositor places the window. The client area is the fuchsia frame: its bottom edge
# gives the width, its right edge the height (the icon in Qt's title bar is fuchsia too, but
# lies above and to the left).
left="" top="" width="" height=""
locate() {
    local box right bottom count first last
    box=$(fuchsia "$1")
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    right=$((BASH_REMATCH[3] + BASH_REMATCH[1] - 1))
    bottom=$((BASH_REMATCH[4] + BASH_REMATCH[2] - 1))
    read -r count first last <<<"$(run "$1" "640x1+0+$bottom" 1)"
    ((count > 0 && count == last - first + 1)) || return 1
    width=$count left=$first
    read -r count first last <<<"$(run "$1" "1x480+$right+0" 2)"
    ((count > 0 && count == last - first + 1)) || return 1
    height=$count top=$first
}

# The picture box lies at 100,173 of the client area, the Julian Date label at 23,207.
settle start.png 'locate start.png && lit "$(mean start.png 100 90 100 173)" 0.03 &&
                  lit "$(mean start.png 80 13 23 207)" 0.05' \
    || fail "no window with a Moon picture and a Julian Date on the screen"
[[ "$width" == 213 && "$height" == 301 ]] || fail "client area ${width}x${height}, not 213x301"
echo "window placed by the compositor at $left,$top, ${width}x${height}"

before=$(label_of start.png)
xdotool mousemove --window "$output" $((left + 190)) $((top + 123)) click 1
settle stepped.png '[[ "$(label_of stepped.png)" != "$before" ]]' \
    || fail "a click on the day row's right arrow left the Julian Date unchanged"

# "About" (at 18,273 of the client area) opens the about box as a child of the window; the
# keyboard's Enter closes it again.
since=$(($(wc -l <"$work/protocol.log") + 1))
xdotool mousemove --window "$output" $((left + 33)) $((top + 280)) click 1
for _ in $(seq 50); do requested "$toplevel"'\.set_title\("About"\)' && break; sleep 0.2; done
about=$(tail -n "+$since" "$work/protocol.log" |
        grep -oE -- "-> $toplevel"'\.set_title\("About"\)' | grep -oE "$toplevel" |
        head -1 || true)
[[ -n "$about" ]] || fail "the about box did not open"
requested "$about\\.set_parent\\($toplevel\\)" || fail "the about box is not a child of the window"
xdotool key Return
for _ in $(seq 50); do requested "$about\\.destroy\\(\\)" && break; sleep 0.2; done
requested "$about\\.destroy\\(\\)" || fail "Enter did not close the about box"

# Qt draws the title bar itself (Weston offers no server-side decorations): its close
# button lies 15 pixels above the client area, 14 pixels in from its right edge.
# The window takes input again only once the about box's modal loop has ended, which the
# compositor sees no sign of: a click that comes before is lost, so it is given again.
for _ in 1 2 3; do
    xdotool mousemove --window "$output" $((left + width - 14)) $((top - 15)) click 1
    for _ in $(seq 17); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$app" 2>/dev/null || break
done
kill -0 "$app" 2>/dev/null && fail "a click on the title bar's close button left the window open"
status=0
wait "$app" || status=$?
app=""
[[ "$status" == 0 ]] || fail "exit code $status after closing"
echo "1 passed, 0 failed"
