#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the places, when a tracked C++ file is not formatted as .clang-format says.
# Usage: scripts/check-format.sh   (clang-format -i on the named files fixes them)
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
