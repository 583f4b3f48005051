# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: a private X server for the program, its tests and its benchmarks.
#
# start_xvfb: starts Xvfb on a display number it picks itself, so that parallel runs never
# clash, and that does not reset when its last client leaves (a client connecting just then
# would be refused). The server admits only clients holding a fresh cookie, kept in a
# folder of its own that only this user can read: without it any local user could watch
# the screen and type into it. Sets and exports DISPLAY and XAUTHORITY, sets XVFB_PID;
# returns 1 if the server does not come up.
# stop_xvfb: stops it, waits for it (a server still going down when the next one starts on
# the same number would remove that one's socket as it exits) and removes the cookie.

start_xvfb() {
    XVFB_AUTH_DIR=$(mktemp -d) # mode 0700
    export XAUTHORITY=$XVFB_AUTH_DIR/Xauthority
    : >"$XAUTHORITY" # xauth complains about a file that is not there yet
    local cookie
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    # The server takes every cookie in the file, whatever display the entry names; clients
    # look theirs up by display number, so their entry follows once the number is known.
    xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie" || return 1
    local numberFile=$XVFB_AUTH_DIR/display
    Xvfb -displayfd 1 -auth "$XAUTHORITY" -screen 0 1024x768x24 -nolisten tcp -noreset \
        >"$numberFile" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do [[ -s "$numberFile" ]] && break; sleep 0.1; done
    local number
    number=$(head -1 "$numberFile")
    [[ -n "$number" ]] || return 1
    xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie" || return 1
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
    if [[ -n "${XVFB_AUTH_DIR:-}" ]]; then
        rm -rf "$XVFB_AUTH_DIR"
        XVFB_AUTH_DIR=""
    fi
}
