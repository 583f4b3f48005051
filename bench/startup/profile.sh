#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Counts the instructions that Lunivar and the bare Qt window execute on the way to their
# complete windows, stage by stage, under callgrind on a private Xvfb. Unlike timings, the
# counts hardly change with the machine's load, so a change can be judged on a busy machine.
# A stage ends where the next named function is entered; the last one ends when the window
# is asked to close (after first_paint has seen it settle), so it holds the complete frame.
# What callgrind leaves behind stays in the folder printed at the end, for callgrind_annotate.
# Usage: bench/startup/profile.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/setup.sh test
cmake --preset default >/dev/null
cmake --build --preset default --target lunivar bare_window first_paint >/dev/null
build=$PWD/build/default

work=$(mktemp -d)
cp -r images "$work/images"
source scripts/xvfb.sh
trap stop_xvfb EXIT
start_xvfb || { echo "The private X server did not start." >&2; exit 1; }
export TZ=America/New_York
cd "$work"

# profile <window title> <name> <program> <function>...: one callgrind dump per stage.
profile() {
    local title=$1 name=$2 program=$3
    shift 3
    local dumps=()
    for function in "$@"; do dumps+=("--dump-before=$function"); done
    "$build/bench/startup/first_paint" "$title" valgrind --tool=callgrind \
        --callgrind-out-file="$name.%p" "${dumps[@]}" "$program" >/dev/null 2>&1
    # The program's own dumps are numbered; a child that D-Bus forks leaves one more file.
    local first
    first=$(ls "$name".*.1)
    local pid=${first#"$name".}
    pid=${pid%.1}
    printf '%s\n' "$name"
    local total=0 stage=1 count
    while [[ -e "$name.$pid.$stage" ]]; do
        count=$(awk '/^summary:/ { print $2 }' "$name.$pid.$stage")
        total=$((total + count))
        printf '  %-58s %12s\n' \
            "$(sed -n 's/^desc: Trigger: --dump-before=//p' "$name.$pid.$stage" | cut -c1-58)" \
            "$count"
        stage=$((stage + 1))
    done
    printf '  %-58s %12s\n' "up to the close: the complete window" "$total"
    complete[$name]=$total
    printf '  %-58s %12s\n' "the close and the exit" "$(awk '/^summary:/ { print $2 }' "$name.$pid")"
}

declare -A complete
echo "Instructions (callgrind Ir) spent before entering each function, stage by stage:"
profile "Lunivar V2.0" lunivar "$build/lunivar" main \
    'lunivar::platform::Application::SetTitle*' 'lunivar::ui::TForm1::TForm1*' \
    'lunivar::ui::TForm1::placeCentred*' 'QCoreApplication::exec*' \
    'lunivar::platform::PictureBox::paintEvent*' 'lunivar::ui::TForm1::FormActivate*' \
    'QWidgetPrivate::handleClose*'
profile "Bare Qt window" bare "$build/bench/startup/bare_window" main \
    'QWidget::setFixedSize*' 'QCoreApplication::exec*' 'QWidgetPrivate::handleClose*'
awk -v l="${complete[lunivar]}" -v b="${complete[bare]}" \
    'BEGIN { printf "ratio up to the complete window: %.2f x\n", l / b }'
echo "callgrind's files: $work"
