#!/usr/bin/env bash
# Builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run
cmake --preset default >/dev/null
cmake --build --preset default
echo "Lunivar: the calendar core is built; the window comes with the next step, so there is nothing to show yet."
