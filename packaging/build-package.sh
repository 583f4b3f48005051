#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as Debian's build machines do: a fresh Debian 12 chroot from
# the package archive (mmdebstrap, the buildd variant: essential packages and
# build-essential only), the build dependencies installed there by apt-get build-dep, then
# dpkg-buildpackage as an unprivileged user, the tests included (dh_auto_test). Leaves the
# source package, lunivar and lunivar-dbgsym with their .buildinfo and .changes in <out>,
# and has lintian check the .changes, pedantic and informational tags too: any tag fails.
# DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are passed on (nocheck: no tests).
# Usage: packaging/build-package.sh [out]      (default build/debian/out; run as root)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
out=$(realpath -m "${1:-$top/build/debian/out}")
source "$here/chroot.sh"

[[ $(id -u) == 0 ]] || { echo "$0: mmdebstrap's root mode needs root" >&2; exit 1; }
mapfile -t mirrors < <(debian_mirrors)
mapfile -t cache < <(apt_cache_options "$top/build/debian/apt-cache")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
source_tree "$work/lunivar-$version"
rm -rf "$out"
mkdir -p "$out"
profiles=${DEB_BUILD_PROFILES:-}
options=${DEB_BUILD_OPTIONS:-parallel=$(nproc)}

# The hooks run outside the chroot with its path as $1; mmdebstrap mounts /dev, /proc and
# /sys in it for them and removes the chroot afterwards (--format=null).
mmdebstrap --quiet --mode=root --variant=buildd --format=null \
    --customize-hook='chroot "$1" useradd --create-home --shell /bin/sh builder' \
    --customize-hook="mkdir -p \"\$1\"/build && cp -a '$work/lunivar-$version' \"\$1\"/build/ && chroot \"\$1\" chown -R builder: /build" \
    --customize-hook="chroot \"\$1\" sh -c 'cd /build/lunivar-$version && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends ${profiles:+-P $profiles} ./ >/dev/null'" \
    "${cache[@]}" \
    --customize-hook="chroot \"\$1\" runuser -u builder -- env -i PATH=/usr/bin:/bin HOME=/home/builder LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES='$profiles' sh -c 'cd /build/lunivar-$version && dpkg-buildpackage --build=full --no-sign'" \
    --customize-hook="rm -rf \"\$1\"/build/lunivar-$version" \
    --customize-hook="sync-out /build '$out'" \
    bookworm /dev/null "${mirrors[@]}"

changes=$out/lunivar_${version}_amd64.changes
[[ -f $changes ]] || { echo "$0: no $changes" >&2; exit 1; }
# lintian, as any tool that only reads, does not run as root (it says so when it does).
runuser -u nobody -- lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
    "$changes"
echo "Built in a clean bookworm chroot: $(cd "$out" && echo *)"
