#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libjpeg-turbo that the program links, from Debian's own source package of the
# installed version, as a static library instrumented like our code: coverage for libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. The fuzzer then sees the decoder's edges
# and its memory errors, not only our wrapper's. SIMD is off: its assembly is not
# instrumented. The source comes through a private deb-src list, lists and cache under
# <dir>/apt; the machine's apt configuration is left alone. A second run with the same
# version and flags does nothing.
# Usage: fuzz/build-libjpeg.sh <dir> <compiler flags>
# Leaves <dir>/libjpeg/include (jpeglib.h and its public companions, as Debian
# installs it) and <dir>/libjpeg/libjpeg.a.
set -euo pipefail
dir=$(realpath -m "$1")
flags=$2

version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo)
stamp="$version $flags"
out=$dir/libjpeg
if [[ -f $out/stamp && $(cat "$out/stamp") == "$stamp" ]]; then
    exit 0
fi

# The suites the installed package can come from: the release, its updates, its security
# fixes. Same archive and keyring as the machine's own sources.
apt=$dir/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/src"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$apt/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
EOF
aptopts=(-q -o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
upstream=${version#*:}
upstream=${upstream%-*}
source=$dir/src/libjpeg-turbo-$upstream
if [[ ! -f $source/debian/changelog ]] ||
   [[ $(dpkg-parsechangelog -l "$source/debian/changelog" -S Version) != "$version" ]]; then
    echo "Fetching Debian's source of libjpeg-turbo $version"
    apt-get "${aptopts[@]}" update >/dev/null
    rm -rf "$source"
    (cd "$dir/src" && apt-get "${aptopts[@]}" source "libjpeg-turbo=$version" >/dev/null)
fi

echo "Building libjpeg-turbo $version with the fuzzer's instrumentation"
build=$dir/src/build-libjpeg
rm -rf "$build" "$out"
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="$flags" -DENABLE_SHARED=0 -DENABLE_STATIC=1 -DWITH_SIMD=0 \
    -DWITH_TURBOJPEG=0 -DWITH_JAVA=0 >/dev/null
cmake --build "$build" --target jpeg-static -j2 >/dev/null
mkdir -p "$out/include"
cp "$source/jpeglib.h" "$source/jmorecfg.h" "$source/jerror.h" \
    "$build/jconfig.h" "$out/include/"
cp "$build/libjpeg.a" "$out/"
echo "$stamp" >"$out/stamp"
