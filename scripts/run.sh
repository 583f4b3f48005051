#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and runs it from the project folder, where images/ lies.
# Without a display it runs on a private X server shared over VNC on the loopback only.
#
# For this script's own tests: LUNIVAR_PROGRAM=<executable> runs that instead of the
# program and skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run
program=${LUNIVAR_PROGRAM:-}
if [[ -z "$program" ]]; then
    # Its own build folder: the program needs neither the test nor the benchmark libraries.
    cmake --preset app >/dev/null
    cmake --build --preset app --target lunivar
    program=build/app/lunivar
fi

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$program"
fi

secrets=$(mktemp -d) # mode 0700
password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | head -c 8)

# Only what this script started is stopped, by its own process ID.
source scripts/xvfb.sh
app=""
vnc=""
stop() {
    if [[ -n "$1" ]]; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    trap '' HUP INT TERM
    stop "$app"
    stop "$vnc"
    stop_xvfb
    rm -rf "$secrets"
}
trap cleanup EXIT
# A signal ends the script through its EXIT trap; the program runs in the background so
# that the trap runs at once rather than when the program ends.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

start_xvfb || { echo "The private X server did not start." >&2; exit 1; }

# Whether the process listens at the port, on any address or on the one given. x11vnc
# keeps running on IPv6 alone when the IPv4 port is taken, and whatever took it would then
# answer at the address printed below.
listening() {
    ss -Hltnp ${3:+src "$3"} sport = ":$2" 2>/dev/null | grep -q "pid=$1,"
}
# Whether 127.0.0.1:port answers as a VNC server does, with its protocol version.
answers() {
    local greeting
    greeting=$(exec 2>/dev/null 3<>"/dev/tcp/127.0.0.1/$1" && timeout 5 head -c 4 <&3) || true
    [[ "$greeting" == "RFB " ]]
}

port=5899
for _ in $(seq 10); do
    port=$((port + 1))
    while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
    # The password file is read, then removed; it is written anew for each try.
    printf '%s\n' "$password" >"$secrets/passwd"
    x11vnc -display "$DISPLAY" -auth "$XAUTHORITY" -localhost -rfbport "$port" \
        -passwdfile "rm:$secrets/passwd" -forever -shared -o "$secrets/x11vnc.log" \
        >/dev/null 2>&1 &
    vnc=$!
    # It opens IPv4 before IPv6: once it listens at all, 127.0.0.1 is there or not at all.
    for _ in $(seq 150); do
        kill -0 "$vnc" 2>/dev/null || break
        listening "$vnc" "$port" && break
        sleep 0.1
    done
    if listening "$vnc" "$port" 127.0.0.1 && answers "$port"; then
        break
    fi
    stop "$vnc"
    vnc=""
done
if [[ -z "$vnc" ]]; then
    echo "The VNC server could not start on 127.0.0.1 (ports 5900 to $port tried)." >&2
    tail -5 "$secrets/x11vnc.log" >&2 2>/dev/null || true
    exit 1
fi

cat <<MSG
No display found (neither DISPLAY nor WAYLAND_DISPLAY is set).
Lunivar runs on a private X display, shared over VNC on this machine's loopback only:
    address   127.0.0.1:$port   (display $((port - 5900)) for most viewers)
    password  $password
From another machine, tunnel it first:  ssh -L $port:127.0.0.1:$port <this host>
Close the Lunivar window (or press Ctrl+C here) to stop.
MSG
"$program" &
app=$!
status=0
wait "$app" || status=$?
app=""
exit "$status"
