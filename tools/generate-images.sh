#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Rebuilds the generator and rewrites images/ and the pictures in ui/resources/.
# The output is byte-for-byte reproducible; commit it only when the generator changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cmake --preset default >/dev/null
cmake --build build/default --target lunivar_imagegen -j2
build/default/tools/lunivar_imagegen "$root"
