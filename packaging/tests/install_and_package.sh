#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs into a scratch prefix and checks the launcher, the AppStream entry, the icons and
# the manual page with the validators; takes or builds the Debian package, checks its
# dependencies and has lintian check the rest; then starts the packaged program from its
# launcher's working directory under Xvfb.
#
# With LUNIVAR_TEST_INSTALL_DEB=1 (CI, on a machine of its own) the package is really
# installed with apt-get and removed again; otherwise apt-get only simulates the install
# and the package is unpacked into a scratch root. LUNIVAR_TEST_DEB_DIR names a folder that
# holds the package to test; otherwise it is built here.
# Usage: install_and_package.sh <build folder> <source folder> <window title>
set -euo pipefail
build=$1
source=$2
title=$3
e2e=$source/ui/tests/e2e/window_under_xvfb.sh
scratch=$(mktemp -d)
chmod go+rx "$scratch" # lintian reads the package as nobody when we are root
installed=""
cleanup() {
    if [[ -n "$installed" ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq lunivar >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# 1. Any prefix.
prefix=/opt/lunivar-test
DESTDIR=$scratch/stage cmake --install "$build" --prefix "$prefix" >/dev/null
root=$scratch/stage$prefix
[[ -x $root/bin/lunivar ]] || fail "no bin/lunivar"
count=$(find "$root/share/lunivar/images" -name 'moonphase*.jpg' | wc -l)
[[ $count == 59 ]] || fail "$count pictures installed, not 59"
desktop=$root/share/applications/org.lunivar.Lunivar.desktop
grep -qx "Exec=$prefix/bin/lunivar" "$desktop" || fail "launcher's Exec is not the installed binary"
grep -qx "Path=$prefix/share/lunivar" "$desktop" || fail "launcher's Path is not the pictures' folder"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/org.lunivar.Lunivar.metainfo.xml" \
    || fail "appstreamcli validate"
for size in 32 64 128 256; do
    icon=$root/share/icons/hicolor/${size}x${size}/apps/org.lunivar.Lunivar.png
    [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] || fail "icon $size"
done
# Enlarged by whole factors with nearest neighbour: 8 x 8 blocks of one colour.
colours=$(convert "$root/share/icons/hicolor/256x256/apps/org.lunivar.Lunivar.png" \
    -sample 32x32 -scale 256x256 - | compare -metric AE - \
    "$root/share/icons/hicolor/256x256/apps/org.lunivar.Lunivar.png" null: 2>&1 || true)
[[ $colours == 0 ]] || fail "the 256 x 256 icon is not a pixel-exact enlargement ($colours)"
# The manual page: groff renders it without a warning, and its NAME line is what apropos
# will show.
manual=$root/share/man/man1/lunivar.1.gz
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null) || fail "man -l $manual"
[[ -z $warnings ]] || fail "groff warns about the manual page: $warnings"
whatis=$(lexgrog "$manual") || fail "lexgrog finds no NAME section"
[[ $whatis == *'"lunivar - Julian Date, day of the year and Moon phase for any moment"' ]] \
    || fail "manual page's NAME: $whatis"
echo "installed into $prefix: validators pass"

# 2. The Debian package as debian/ builds it: the one from LUNIVAR_TEST_DEB_DIR (CI hands
# over packaging/build-package.sh's, built in a clean chroot), otherwise one built here by
# dpkg-buildpackage from a copy of the tree, without its tests (they are this suite).
if [[ -n ${LUNIVAR_TEST_DEB_DIR:-} ]]; then
    debs=("$LUNIVAR_TEST_DEB_DIR"/lunivar_*_amd64.deb)
else
    source "$source/packaging/chroot.sh"
    version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
    source_tree "$scratch/src/lunivar-$version"
    (cd "$scratch/src/lunivar-$version" &&
        DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage --build=binary \
            --no-sign --build-profiles=nocheck >"$scratch/build.log" 2>&1) \
        || { tail -40 "$scratch/build.log"; fail "dpkg-buildpackage"; }
    debs=("$scratch"/src/lunivar_*_amd64.deb)
fi
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "not one lunivar package: ${debs[*]}"
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ $depends == *libqt6widgets6* && $depends == *libjpeg62-turbo* && $depends == *libicu* ]] \
    || fail "the package's dependencies lack Qt, libjpeg or ICU"
[[ $(dpkg-deb -f "$deb" Recommends) == qt6-wayland ]] || fail "the package does not recommend qt6-wayland"
# The changelog's latest entry is this version, and the copyright file is debian/'s.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/lunivar/changelog.Debian.gz | gzip -d \
    >"$scratch/changelog"
logged=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
[[ $logged == $(dpkg-deb -f "$deb" Version) ]] || fail "the changelog's latest version is $logged"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/lunivar/copyright |
    cmp -s - "$source/debian/copyright" || fail "the package's copyright file is not debian/copyright"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/lunivar/README.Debian |
    cmp -s - "$source/debian/README.Debian" || fail "the package lacks debian/README.Debian"
# The program links no library of its own: no RUNPATH or RPATH in the installed binary.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/lunivar >"$scratch/lunivar"
dynamic=$(readelf -d "$scratch/lunivar") || fail "readelf -d on the packaged binary"
[[ $dynamic != *RUNPATH* && $dynamic != *RPATH* ]] \
    || fail "the packaged binary has a search path: $(grep PATH <<<"$dynamic")"
# Debian's own checks, the pedantic and informational ones too: any tag fails. A tag that
# does not apply is overridden in the package, with a comment that says why. As root,
# lintian runs as nobody (it warns when run as root) on a copy in the scratch folder, which
# nobody can read wherever the checkout is (a clone in a 0700 home folder, say).
lint=(lintian)
[[ $(id -u) == 0 ]] && lint=(runuser -u nobody -- lintian)
mkdir "$scratch/lint"
cp "$deb" "$scratch/lint/"
tags=$(cd "$scratch/lint" && "${lint[@]}" --pedantic --display-info \
    --fail-on error,warning,info,pedantic "$scratch/lint/$(basename "$deb")") \
    || fail "lintian: $tags"
[[ -z $tags ]] || fail "lintian: $tags"

# 3. From the launcher's working directory.
if [[ ${LUNIVAR_TEST_INSTALL_DEB:-0} == 1 ]]; then
    installed=yes
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
    # The installed manual page is found by name, and it is the program's own.
    [[ $(man -w lunivar) == /usr/share/man/man1/lunivar.1.gz ]] || fail "man lunivar: no page"
    MANWIDTH=80 man lunivar 2>/dev/null | grep -q -- "--print" || fail "man lunivar"
    launcher=/usr/share/applications/org.lunivar.Lunivar.desktop
    prefix_root=""
else
    apt-get install -s "$deb" >/dev/null || fail "apt-get cannot install the package"
    dpkg-deb -x "$deb" "$scratch/root"
    launcher=$scratch/root/usr/share/applications/org.lunivar.Lunivar.desktop
    prefix_root=$scratch/root
fi
exec_line=$(sed -n 's/^Exec=//p' "$launcher")
path_line=$(sed -n 's/^Path=//p' "$launcher")
[[ $exec_line == /usr/bin/lunivar && $path_line == /usr/share/lunivar ]] \
    || fail "launcher Exec=$exec_line Path=$path_line"
LUNIVAR_WORKDIR=$prefix_root$path_line bash "$e2e" "$prefix_root$exec_line" "$title" \
    "$prefix_root$path_line/images" "$build/packaging/tests/screenshots"
