#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run.sh without a display, with a stand-in for the program (LUNIVAR_PROGRAM):
# - three runs at once each get a display and a port of their own, and the advertised
#   address answers as a VNC server of that run, even with the first free-looking port
#   taken on 127.0.0.1 (bound, not listening);
# - their X displays refuse a client without the run's cookie; as root, also the user
#   nobody, who cannot read the run's cookie, but who gets in with a copy of it;
# - SIGTERM, SIGHUP and the program's own end leave none of a run's processes behind, and
#   processes that merely look like its VNC server are left alone;
# - a VNC server that cannot start is reported, with a non-zero status, and nothing is
#   left running.
# Usage: run_headless_test.sh [run.sh]   (default: the run.sh of this tree)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=${1:-$here/../run.sh}

work=$(mktemp -d)
# A folder that others may enter but not list, for a copy of a cookie owned by nobody.
given=$(mktemp -d)
chmod 711 "$given"
declare -A runs=()
helpers=()
fail() {
    echo "FAIL: $*"
    exit 1
}
cleanup() {
    for pid in "${runs[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${runs[@]}"; do wait "$pid" 2>/dev/null || true; done
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work" "$given"
}
trap cleanup EXIT

# The stand-in program: says who and where it is, then runs until told to end.
cat >"$work/program" <<'EOF'
#!/bin/sh
printf '%s %s %s\n' "$$" "$DISPLAY" "$XAUTHORITY" >"$PROGRAM_OUT.tmp"
mv "$PROGRAM_OUT.tmp" "$PROGRAM_OUT"
while [ ! -e "$PROGRAM_OUT.quit" ]; do sleep 0.2; done
exit 7
EOF
chmod +x "$work/program"
: >"$work/no-cookie"

# Processes whose command lines a name search for "x11vnc -display :N" would find, for
# any display number.
for n in $(seq 0 9); do
    (exec -a "x11vnc -display :$n" sleep 600) &
    helpers+=($!)
done
decoys=("${helpers[@]}")

# The first port that looks free, held by a socket that is bound but does not listen.
port=5900
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", int(sys.argv[1])))
print("bound", flush=True)
time.sleep(600)' "$port" >"$work/blocker" &
helpers+=($!)
blocker=$!
for _ in $(seq 100); do grep -q bound "$work/blocker" 2>/dev/null && break; sleep 0.1; done
grep -q bound "$work/blocker" || fail "could not hold port $port"

for run in a b c; do
    env -u DISPLAY -u WAYLAND_DISPLAY LUNIVAR_PROGRAM="$work/program" \
        PROGRAM_OUT="$work/$run.program" "$script" >"$work/$run.out" 2>"$work/$run.err" &
    runs[$run]=$!
done

# Waits for a run to advertise its address and start the program.
ready() {
    local run=$1
    for _ in $(seq 600); do
        [[ -s "$work/$run.program" ]] && grep -q '^    address' "$work/$run.out" && return 0
        kill -0 "${runs[$run]}" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/$run.out" "$work/$run.err"
    fail "run $run did not get ready"
}

answers_vnc() {
    local greeting
    greeting=$(exec 2>/dev/null 3<>"/dev/tcp/127.0.0.1/$1" && timeout 5 head -c 4 <&3) || true
    [[ "$greeting" == "RFB " ]]
}

declare -A children=() ports=() displays=()
for run in a b c; do
    ready "$run"
    pid=${runs[$run]}
    port=$(awk '/^    address/ { split($2, a, ":"); print a[2] }' "$work/$run.out")
    read -r _ display cookie <"$work/$run.program"
    [[ -n "$port" && -n "$display" && -n "$cookie" ]] || fail "run $run: no port, display or cookie"
    ports[$run]=$port
    displays[$run]=$display
    children[$run]=$(ps -o pid= --ppid "$pid" | tr '\n' ' ')

    answers_vnc "$port" || fail "run $run: 127.0.0.1:$port does not answer as a VNC server"
    owner=$(ss -Hltnp src 127.0.0.1 sport = ":$port" | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2)
    [[ " ${children[$run]} " == *" $owner "* ]] \
        || fail "run $run: 127.0.0.1:$port belongs to process '$owner', not to the run"

    # The run's own client gets in; without its cookie nobody does.
    DISPLAY=$display XAUTHORITY=$cookie xdpyinfo >/dev/null || fail "run $run: its cookie fails"
    if DISPLAY=$display XAUTHORITY=$work/no-cookie xdpyinfo >/dev/null 2>&1; then
        fail "run $run: $display admits a client without the cookie"
    fi
    if [[ $(id -u) == 0 ]]; then
        as_nobody() {
            setpriv --reuid=nobody --regid=nogroup --clear-groups \
                env -i PATH="$PATH" HOME=/nonexistent DISPLAY="$display" XAUTHORITY="$1" \
                xdpyinfo >/dev/null 2>&1
        }
        for auth in /nonexistent/.Xauthority "$cookie"; do
            if as_nobody "$auth"; then
                fail "run $run: the user nobody opens $display (XAUTHORITY=$auth)"
            fi
        done
        # Given the cookie, nobody gets in: the refusals above were the cookie's doing.
        cp "$cookie" "$given/Xauthority"
        chown nobody "$given/Xauthority"
        as_nobody "$given/Xauthority" || fail "run $run: nobody with the cookie is refused too"
    fi
    echo "run $run: display $display, 127.0.0.1:$port, processes ${children[$run]}"
done
[[ $(printf '%s\n' "${ports[@]}" | sort -u | wc -l) == 3 ]] || fail "ports not distinct: ${ports[*]}"
[[ $(printf '%s\n' "${displays[@]}" | sort -u | wc -l) == 3 ]] \
    || fail "displays not distinct: ${displays[*]}"
[[ $(id -u) == 0 ]] || echo "not root: the check as the user nobody was skipped"

# Ends each run its own way; the script's status tells how it ended.
kill -TERM "${runs[a]}"
kill -HUP "${runs[b]}"
touch "$work/c.program.quit"
declare -A expected=([a]=143 [b]=129 [c]=7)
for run in a b c; do
    for _ in $(seq 300); do kill -0 "${runs[$run]}" 2>/dev/null || break; sleep 0.1; done
    kill -0 "${runs[$run]}" 2>/dev/null && fail "run $run still runs 30 s later"
    status=0
    wait "${runs[$run]}" || status=$?
    unset "runs[$run]"
    [[ "$status" == "${expected[$run]}" ]] || fail "run $run ended with $status, not ${expected[$run]}"
    for child in ${children[$run]}; do
        if kill -0 "$child" 2>/dev/null; then
            fail "run $run: process $child ($(ps -o args= -p "$child")) outlived it"
        fi
    done
    read -r _ _ cookie <"$work/$run.program"
    [[ ! -e "$cookie" ]] || fail "run $run: its cookie $cookie is left behind"
done
for pid in "${decoys[@]}"; do
    kill -0 "$pid" 2>/dev/null || fail "process $pid, named like a VNC server, was killed"
done
kill -0 "$blocker" 2>/dev/null || fail "the process holding a port was killed"
echo "three runs ended by SIGTERM, SIGHUP and the program: nothing left running"

# An x11vnc that cannot start: it notes the processes beside it, then fails.
mkdir "$work/bin"
cat >"$work/bin/x11vnc" <<'EOF'
#!/bin/sh
ps -o pid= --ppid "$PPID" >>"$FAKE_OUT"
exit 1
EOF
chmod +x "$work/bin/x11vnc"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" LUNIVAR_PROGRAM="$work/program" \
    PROGRAM_OUT="$work/d.program" FAKE_OUT="$work/d.siblings" \
    timeout 120 "$script" >"$work/d.out" 2>"$work/d.err" || status=$?
[[ "$status" != 0 && "$status" != 124 ]] || fail "a VNC server that cannot start: status $status"
grep -q "could not start" "$work/d.err" || fail "no word that the VNC server could not start"
! grep -q "address" "$work/d.out" || fail "an address was advertised: $(cat "$work/d.out")"
[[ ! -e "$work/d.program" ]] || fail "the program ran without a VNC server"
[[ -s "$work/d.siblings" ]] || fail "the stand-in x11vnc never ran"
for pid in $(sort -u "$work/d.siblings"); do
    if kill -0 "$pid" 2>/dev/null; then
        fail "process $pid ($(ps -o args= -p "$pid")) outlived the failed run"
    fi
done
echo "a VNC server that cannot start: status $status, $(head -1 "$work/d.err")"
echo "passed"
