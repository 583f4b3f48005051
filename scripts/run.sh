#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and runs it from the project folder, where images/ lies.
# Without a display it runs on a private X server shared over VNC on the loopback only.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run
# Its own build folder: the program needs neither the test nor the benchmark libraries.
cmake --preset app >/dev/null
cmake --build --preset app --target lunivar
program=build/app/ui/lunivar

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$program"
fi

secrets=$(mktemp -d)
chmod 700 "$secrets"
password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | head -c 8)
printf '%s\n' "$password" >"$secrets/passwd"

source scripts/xvfb.sh
cleanup() {
    kill "${vnc:-}" 2>/dev/null || true
    stop_xvfb
    rm -rf "$secrets"
}
trap cleanup EXIT
start_xvfb || { echo "The private X server did not start." >&2; exit 1; }
display=$DISPLAY

port=5900
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
# -localhost: reachable from this machine only; the password file is read, then removed.
x11vnc -display "$display" -localhost -rfbport "$port" -passwdfile "rm:$secrets/passwd" \
    -forever -shared -quiet -bg -o "$secrets/x11vnc.log" >/dev/null 2>&1
vnc=$(pgrep -f "x11vnc -display $display" | head -1 || true)

cat <<MSG
No display found (neither DISPLAY nor WAYLAND_DISPLAY is set).
Lunivar runs on a private X display, shared over VNC on this machine's loopback only:
    address   127.0.0.1:$port   (display $((port - 5900)) for most viewers)
    password  $password
From another machine, tunnel it first:  ssh -L $port:127.0.0.1:$port <this host>
Close the Lunivar window (or press Ctrl+C here) to stop.
MSG
"$program"
