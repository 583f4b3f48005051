#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Puts the copyright and licence lines at the top of every tracked source, script and build
# file that lacks them (after a shebang or an XML declaration). Files that cannot carry a
# comment are covered by .reuse/dep5 instead. Run it after adding files; `reuse lint` checks.
set -euo pipefail
cd "$(dirname "$0")/.."

# REUSE-IgnoreStart
copyright="SPDX-FileCopyrightText: 2026 The Lunivar developers"
licence="SPDX-License-Identifier: GPL-3.0-or-later"
# REUSE-IgnoreEnd

comment_prefix() {
    case "$1" in
        *.cpp | *.h) echo "//" ;;
        *.sh | *.py | *.txt | *.supp | .ci/run | .gitignore | .clang-format | *.cmake) echo "#" ;;
        *) echo "" ;;
    esac
}

git ls-files --cached --others --exclude-standard | while read -r file; do
    [[ -f "$file" ]] || continue
    prefix=$(comment_prefix "$file")
    [[ -n "$prefix" ]] || continue
    grep -q "SPDX-License-Identifier" "$file" && continue
    header="$prefix $copyright"$'\n'"$prefix $licence"
    tmp=$(mktemp)
    first=$(head -n 1 "$file")
    if [[ "$first" == '#!'* || "$first" == '---' ]]; then
        { printf '%s\n%s\n' "$first" "$header"; tail -n +2 "$file"; } >"$tmp"
    else
        { printf '%s\n' "$header"; cat "$file"; } >"$tmp"
    fi
    chmod --reference="$file" "$tmp"
    mv "$tmp" "$file"
done
