#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing need, only when something is missing.
# Usage: scripts/setup.sh [run|test|fuzz|package]
set -euo pipefail

# help2man: every build configures the manual page, made from the program's --help.
common=(g++ cmake ninja-build pkg-config qt6-base-dev libicu-dev libjpeg62-turbo-dev
        libx11-dev fonts-liberation tzdata help2man)
# qt6-wayland: on a Wayland desktop the window opens as a Wayland client.
run_only=(xvfb xauth x11vnc iproute2 qt6-wayland)
test_only=(libgtest-dev libgmock-dev libbenchmark-dev clang-format libpng-dev zlib1g-dev
           locales xvfb xauth x11vnc iproute2 x11-apps x11-utils xdotool python3 imagemagick
           desktop-file-utils appstream dpkg-dev file libjpeg-turbo-progs
           reuse lintian man-db weston qt6-wayland valgrind debhelper)
# dpkg-dev: apt-get source unpacks the source of the libjpeg-turbo the fuzzer is built with.
fuzz_only=(clang libclang-rt-dev python3 dpkg-dev)
# The package built, tested after install and built again in clean chroots (packaging/*.sh):
# the chroots come from the archive, so the build dependencies stay off this machine.
package_only=(mmdebstrap autopkgtest reprotest lintian dpkg-dev git)

# Liberation Sans Narrow, the layout's "Arial Narrow": a package of its own from Debian 13
# on, part of fonts-liberation before (whose version 1 there is no such package).
if [[ ${1:-test} != package ]] && apt-cache show fonts-liberation-sans-narrow >/dev/null 2>&1; then
    common+=(fonts-liberation-sans-narrow)
fi

case "${1:-test}" in
    run) wanted=("${common[@]}" "${run_only[@]}") ;;
    test) wanted=("${common[@]}" "${test_only[@]}") ;;
    fuzz) wanted=("${common[@]}" "${fuzz_only[@]}") ;;
    package) wanted=("${package_only[@]}") ;;
    *) echo "usage: $0 [run|test|fuzz|package]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
# The tests run in locales whose decimal separator is not a full stop (a comma; U+066B, the
# Arabic decimal separator), which output for programs must not follow.
test_locales=(de_DE fa_IR)
locales_missing=()
if [[ "${1:-test}" == test ]]; then
    for name in "${test_locales[@]}"; do
        locale -a 2>/dev/null | grep -qx "${name}\.utf8" || locales_missing+=("$name")
    done
fi
[[ ${#missing[@]} -eq 0 && ${#locales_missing[@]} -eq 0 ]] && exit 0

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
if [[ ${#locales_missing[@]} -gt 0 ]]; then
    for name in "${locales_missing[@]}"; do
        echo "Generating the locale ${name}.UTF-8"
        "${sudo[@]}" sed -i "s/^# *\(${name}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -qx "${name}.UTF-8 UTF-8" /etc/locale.gen ||
            echo "${name}.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${sudo[@]}" locale-gen
fi
