#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The upstream tarball of the Debian source package, lunivar_<version>.orig.tar.xz: the tree
# as git has it (committed or not, ignored files left out) without debian/, under
# lunivar-<version>/. It depends on the files' content and executable bits alone, so that
# every Debian revision of one upstream version gets the same tarball: names sorted, owner
# root, modes from the executable bit, every time the upstream release's date from the
# AppStream entry, and xz on one thread. The upstream version is the project's; the
# changelog's must be the same.
# Usage: packaging/make-orig-tarball.sh [out]    (default build/debian; prints the path)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
out=$(realpath -m "${1:-$top/build/debian}")
source "$here/chroot.sh"

version=$(sed -n 's/^project(Lunivar VERSION \([^ ]*\) .*/\1/p' "$top/CMakeLists.txt")
packaged=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
packaged=${packaged#*:}
[[ ${packaged%-*} == "$version" ]] \
    || { echo "$0: debian/changelog packages $packaged, the tree is $version" >&2; exit 1; }
# The release's date: the AppStream entry's for @PROJECT_VERSION@.
date=$(sed -n 's/.*<release version="@PROJECT_VERSION@" date="\([0-9-]*\)".*/\1/p' \
    "$top/packaging/org.lunivar.Lunivar.metainfo.xml.in")
[[ -n $date ]] || { echo "$0: the AppStream entry gives no date for this release" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source_tree "$work/lunivar-$version" --upstream
mkdir -p "$out"
tarball=$out/lunivar_$version.orig.tar.xz
tar -C "$work" --sort=name --format=posix \
    --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
    --mtime="$date 00:00:00Z" --owner=0 --group=0 --numeric-owner \
    --mode='u+rw,go+r,go-w,a+X' -cf - "lunivar-$version" | xz -6 --threads=1 >"$tarball.new"
mv "$tarball.new" "$tarball"
echo "$tarball"
