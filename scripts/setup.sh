#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing need, only when something is missing.
# Usage: scripts/setup.sh [run|test|fuzz]
set -euo pipefail

# help2man: every build configures the manual page, made from the program's --help.
common=(g++ cmake ninja-build pkg-config qt6-base-dev libicu-dev libjpeg62-turbo-dev
        libx11-dev fonts-liberation tzdata help2man)
# qt6-wayland: on a Wayland desktop the window opens as a Wayland client.
run_only=(xvfb xauth x11vnc iproute2 qt6-wayland)
test_only=(libgtest-dev libgmock-dev libbenchmark-dev clang-format libpng-dev zlib1g-dev
           locales xvfb xauth x11vnc iproute2 x11-apps x11-utils xdotool python3 imagemagick
           desktop-file-utils appstream dpkg-dev file libjpeg-turbo-progs
           reuse lintian man-db weston qt6-wayland)
fuzz_only=(clang libclang-rt-14-dev python3)

case "${1:-test}" in
    run) wanted=("${common[@]}" "${run_only[@]}") ;;
    test) wanted=("${common[@]}" "${test_only[@]}") ;;
    fuzz) wanted=("${common[@]}" "${fuzz_only[@]}") ;;
    *) echo "usage: $0 [run|test|fuzz]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
# The tests run in a locale with a decimal comma, which C library calls must not follow.
need_locale=false
if [[ "${1:-test}" == test ]] && ! locale -a 2>/dev/null | grep -qx 'de_DE\.utf8'; then
    need_locale=true
fi
[[ ${#missing[@]} -eq 0 && "$need_locale" == false ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Please run as root or install sudo." >&2; exit 1; }
    sudo=(sudo)
fi
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [[ "$need_locale" == true ]]; then
    echo "Generating the locale de_DE.UTF-8"
    "${sudo[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen ||
        echo 'de_DE.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen
fi
