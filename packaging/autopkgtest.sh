#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# autopkgtest of the built package (debian/tests/control) in a fresh, minimal system of the
# release it was built for, from the package archive (mmdebstrap, the apt variant: essential packages and apt
# only): autopkgtest installs the package and each test's dependencies with apt, so a
# dependency the package forgets fails here. The tests run as an unprivileged user.
# autopkgtest drives the system through its chroot back end while mmdebstrap holds /dev,
# /proc and /sys mounted in it; the system is thrown away afterwards.
# Usage: packaging/autopkgtest.sh [release] [packages] [out]
#        (release bookworm or trixie, default this machine's; packages default
#        build/debian/<release>/out, as build-package.sh leaves it; out default
#        build/debian/<release>/autopkgtest)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
source "$here/chroot.sh"
release=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
check_release "$release"
packages=$(realpath "${2:-$top/build/debian/$release/out}")
out=$(realpath -m "${3:-$top/build/debian/$release/autopkgtest}")

[[ $(id -u) == 0 ]] || { echo "$0: mmdebstrap's root mode needs root" >&2; exit 1; }
mapfile -t mirrors < <(debian_mirrors "$release")
mapfile -t cache < <(apt_cache_options "$top/build/debian/apt-cache/$release-autopkgtest")
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
deb=$packages/lunivar_${version}_amd64.deb
dsc=$packages/lunivar_${version}.dsc
[[ -f $deb && -f $dsc ]] || { echo "$0: no $deb or $dsc: build-package.sh first" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
# The tests come from the source package, unpacked here and handed over as the tree the
# package was built from (debian/files marks it built): given the .dsc or an unbuilt tree,
# autopkgtest would install dpkg-dev in the testbed to unpack or build it there.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-source --no-check -x "$dsc" "$work/source" >/dev/null
touch "$work/source/debian/files"

# passwd for useradd, which Debian 13's essential packages no longer bring.
# autopkgtest's status: 0 all passed, 2 some skipped, 4 a test failed, others its own
# trouble (see autopkgtest(1)). Kept in a file: a hook's failure would end mmdebstrap.
mmdebstrap --quiet --mode=root --variant=apt --include=passwd --format=null \
    "${cache[@]}" \
    --customize-hook='chroot "$1" useradd --create-home --shell /bin/sh tester' \
    --customize-hook="status=0; autopkgtest --user=tester --output-dir='$out/run' \
        '$deb' '$work/source' -- chroot \"\$1\" >'$out/log' 2>&1 || status=\$?; echo \$status >'$out/status'" \
    "$release" /dev/null "${mirrors[@]}"

status=$(cat "$out/status")
cat "$out/run/summary" 2>/dev/null || tail -20 "$out/log"
[[ $status == 0 ]] || { echo "autopkgtest on $release: status $status, see $out/log" >&2; exit 1; }
