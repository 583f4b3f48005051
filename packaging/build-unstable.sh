#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps Debian unstable in sight: builds the package in a clean chroot of unstable as
# build-package.sh does, without the tests, whose dependencies and results follow
# unstable's churn. The nocheck build profile is given alone, without nocheck in
# DEB_BUILD_OPTIONS (which is passed on; parallel=N as the machine's CPUs by default), so
# that this build also shows the profile honoured by itself. Where the archive's unstable is
# a snapshot, its Release file may be past its Valid-Until date: the chroot takes it there
# alone (chroot.sh). Unstable's lintian runs on the result; its tags are shown, not judged.
# Usage: packaging/build-unstable.sh [out]      (default build/debian/sid/out; run as root)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)} \
    exec "$here/build-package.sh" sid "$@"
