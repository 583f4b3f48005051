#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as Debian's build machines do: a fresh chroot of the release
# from the package archive (mmdebstrap, the buildd variant: essential packages and
# build-essential only), the build dependencies installed there by apt-get build-dep, then
# dpkg-buildpackage as an unprivileged user whose HOME does not exist (sbuild's
# /sbuild-nonexistent), the tests included (dh_auto_test gives them a HOME of debhelper's).
# The source package is the orig tarball (make-orig-tarball.sh) and debian/. Leaves it,
# lunivar and lunivar-dbgsym with their .buildinfo and .changes, the build log and the
# versions the build met in <out>. Then the release's own lintian checks the .changes in the
# chroot, as the builder, pedantic and informational tags too: any tag fails (on unstable its
# tags are shown only).
# DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are passed on (nocheck: no tests).
# Usage: packaging/build-package.sh [release] [out]
#        (release bookworm, trixie or sid, default this machine's; out default
#        build/debian/<release>/out; run as root)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
source "$here/chroot.sh"
release=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
check_release "$release"
out=$(realpath -m "${2:-$top/build/debian/$release/out}")

[[ $(id -u) == 0 ]] || { echo "$0: mmdebstrap's root mode needs root" >&2; exit 1; }
mapfile -t mirrors < <(debian_mirrors "$release")
mapfile -t cache < <(apt_cache_options "$top/build/debian/apt-cache/$release-build")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
upstream=${version%-*}
"$here/make-orig-tarball.sh" "$work" >/dev/null
source_tree "$work/lunivar-$upstream"
rm -rf "$out"
mkdir -p "$out"
profiles=${DEB_BUILD_PROFILES:-}
options=${DEB_BUILD_OPTIONS:-parallel=$(nproc)}

# Debian 12's lintian knows the Debian Policy up to 4.6.2 and calls 4.7.2, which Debian 13's
# lintian asks for, newer than it knows: one source serves both, so Debian 12 alone is told
# to leave that one tag out.
lintian_options="--pedantic --display-info --fail-on error,warning,info,pedantic"
[[ $release == bookworm ]] && lintian_options+=" --suppress-tags newer-standards-version"
# What the build met, for the log.
met=(g++ cmake debhelper qt6-base-dev libicu-dev libjpeg62-turbo-dev libjpeg-turbo-progs
     libgtest-dev libwayland-client0 weston fonts-liberation fonts-liberation-sans-narrow tzdata)

# The hooks run outside the chroot with its path as $1; mmdebstrap mounts /dev, /proc and
# /sys in it for them and removes the chroot afterwards (--format=null). The build's status
# and lintian's are kept in files: a failing hook would end mmdebstrap before sync-out.
mmdebstrap --quiet --mode=root --variant=buildd --format=null \
    --customize-hook='chroot "$1" useradd --no-create-home --home-dir /sbuild-nonexistent --shell /bin/sh builder' \
    --customize-hook="mkdir -p \"\$1\"/build && cp -a '$work/lunivar-$upstream' '$work/lunivar_$upstream.orig.tar.xz' \"\$1\"/build/ && chroot \"\$1\" chown -R builder: /build" \
    --customize-hook="chroot \"\$1\" sh -c 'cd /build/lunivar-$upstream && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends ${profiles:+-P $profiles} ./ >/dev/null'" \
    "${cache[@]}" \
    --customize-hook="chroot \"\$1\" dpkg-query -W -f '\${Package} \${Version}\n' ${met[*]} >'$out/versions' 2>/dev/null || true" \
    --customize-hook="status=0; chroot \"\$1\" runuser -u builder -- env -i PATH=/usr/bin:/bin HOME=/sbuild-nonexistent LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES='$profiles' sh -c 'cd /build/lunivar-$upstream && dpkg-buildpackage --build=full --no-sign' >'$out/build.log' 2>&1 || status=\$?; echo \$status >'$out/build-status'" \
    --customize-hook="rm -rf \"\$1\"/build/lunivar-$upstream" \
    --customize-hook="chroot \"\$1\" sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lintian >/dev/null'" \
    --customize-hook="chroot \"\$1\" dpkg-query -W -f '\${Package} \${Version}\n' lintian >>'$out/versions'" \
    --customize-hook="status=0; [ ! -f \"\$1\"/build/lunivar_${version}_amd64.changes ] || chroot \"\$1\" runuser -u builder -- env -i PATH=/usr/bin:/bin HOME=/sbuild-nonexistent LC_ALL=C.UTF-8 lintian $lintian_options /build/lunivar_${version}_amd64.changes >'$out/lintian.log' 2>&1 || status=\$?; echo \$status >'$out/lintian-status'" \
    --customize-hook="sync-out /build '$out'" \
    "$release" /dev/null "${mirrors[@]}"

if [[ $(cat "$out/build-status") != 0 ]]; then
    tail -60 "$out/build.log"
    echo "$0: dpkg-buildpackage failed on $release, see $out/build.log" >&2
    exit 1
fi
changes=$out/lunivar_${version}_amd64.changes
[[ -f $changes ]] || { echo "$0: no $changes" >&2; exit 1; }
if [[ $release == sid ]]; then
    # Unstable's lintian runs ahead of both stable releases (a newer Standards-Version, a
    # newer debhelper compat level than Debian 12 has): its tags are shown, not judged.
    cat "$out/lintian.log"
    echo "Built in a clean $release chroot: $(cd "$out" && echo *.deb *.dsc)"
    exit 0
fi
if [[ $(cat "$out/lintian-status") != 0 || -s $out/lintian.log ]]; then
    cat "$out/lintian.log"
    echo "$0: lintian on $release: status $(cat "$out/lintian-status")" >&2
    exit 1
fi
echo "Built in a clean $release chroot, lintian silent: $(cd "$out" && echo *.deb *.dsc)"
