#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Reproducibility: reprotest builds the package twice in a fresh chroot of the release, the
# second time with its variations, and the .deb files must be identical bit for bit. Where they
# differ, diffoscope's report is left in <out>.
#
# The builds are nocheck: the tests do not touch what is packaged, and they would double the
# time. With <control folder> (a folder holding lunivar_*.deb, such as build-package.sh's
# output, tests included) that package is the first build and reprotest builds once.
#
# The variations: all that reprotest has (0.7.23 on Debian 12: build path, time, locales,
# time zone, umask, file ordering, home, environment, exec path, kernel, address space
# layout) but three:
#   - user_group and domain_host: reprotest runs them through "sudo -h localhost", which
#     Debian 12's sudo refuses ("a remote host may only be specified when listing
#     privileges"); domain_host without sudo needs a user namespace, which the kernel does
#     not give a process in a chroot. With a control folder from build-package.sh the user
#     differs all the same: that build ran as the user builder, this one as root.
#   - num_cpus: both builds run the same number of jobs (parallel=N of DEB_BUILD_OPTIONS,
#     default 2) whatever the CPUs; one CPU would double the second build's time.
# Usage: packaging/reprotest.sh [release] [out] [control folder]
#        (release default this machine's; out default build/debian/<release>/reprotest)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
source "$here/chroot.sh"
release=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
check_release "$release"
out=$(realpath -m "${2:-$top/build/debian/$release/reprotest}")
control=${3:+$(realpath "$3")}
jobs=$(sed -n 's/.*parallel=\([0-9]*\).*/\1/p' <<<"${DEB_BUILD_OPTIONS:-}")
jobs=${jobs:-2}

[[ $(id -u) == 0 ]] || { echo "$0: mmdebstrap's root mode needs root" >&2; exit 1; }
mapfile -t mirrors < <(debian_mirrors "$release")
mapfile -t cache < <(apt_cache_options "$top/build/debian/apt-cache/$release-reprotest")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
mkdir -p "$work/build"
source_tree "$work/build/lunivar-$version"
rm -rf "$out"
mkdir -p "$out"

control_option=""
if [[ -n $control ]]; then
    mkdir -p "$work/build/control"
    cp "$control"/lunivar_*_amd64.deb "$control"/lunivar-dbgsym_*_amd64.deb "$work/build/control/"
    # reprotest keeps an empty source-root beside each build's packages and compares it too.
    mkdir "$work/build/control/source-root"
    touch -d @0 "$work/build/control/source-root"
    control_option="--control-build /build/control"
fi
# Run in the chroot, as root: fileordering builds on disorderfs (FUSE), which needs it.
cat >"$work/build/reprotest.sh" <<END
set -u
cd /build
status=0
reprotest --vary=+all,-user_group,-domain_host,-num_cpus \\
    $control_option --store-dir=/build/out \\
    --build-command='DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage --no-sign --build=binary --build-profiles=nocheck' \\
    lunivar-$version '../*.deb' -- null >/build/reprotest.log 2>&1 || status=\$?
mkdir -p /build/out
mv /build/reprotest.log /build/out/
echo \$status >/build/out/status
END

mmdebstrap --quiet --mode=root --variant=buildd --format=null \
    --include=reprotest,faketime,disorderfs,fuse3,diffoscope-minimal,locales-all \
    --customize-hook='[ -e "$1"/dev/fuse ] || mknod -m 666 "$1"/dev/fuse c 10 229' \
    --customize-hook="cp -a '$work/build' \"\$1\"/build" \
    --customize-hook="chroot \"\$1\" sh -c 'cd /build/lunivar-$version && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends -P nocheck ./ >/dev/null'" \
    "${cache[@]}" \
    --customize-hook='chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 sh /build/reprotest.sh' \
    --customize-hook="sync-out /build/out '$out'" \
    "$release" /dev/null "${mirrors[@]}"

status=$(cat "$out/status")
tail -3 "$out/reprotest.log"
[[ $status == 0 ]] || { echo "reprotest: the builds differ (status $status), see $out" >&2; exit 1; }
