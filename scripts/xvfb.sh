# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: a private X server for the program, its tests and its benchmarks.
#
# start_xvfb: starts Xvfb on a display number it picks itself, so that parallel runs never
# clash, and that does not reset when its last client leaves (a client connecting just then
# would be refused). Sets DISPLAY and XVFB_PID; returns 1 if the server does not come up.
# stop_xvfb: stops it and waits for it: a server still going down when the next one
# starts on the same number would remove that one's socket as it exits.

start_xvfb() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$numberFile" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do [[ -s "$numberFile" ]] && break; sleep 0.1; done
    local number
    number=$(head -1 "$numberFile")
    rm -f "$numberFile"
    [[ -n "$number" ]] || return 1
    export DISPLAY=":$number"
    for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$number ]] && return 0; sleep 0.1; done
    return 1
}

stop_xvfb() {
    if [[ -n "${XVFB_PID:-}" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}
