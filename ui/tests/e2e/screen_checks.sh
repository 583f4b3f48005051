# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: what the end-to-end scripts check on screenshots. The script defines
# shot NAME, which writes a fresh screenshot of the window to $shots/NAME.

# Polls (a loaded machine, a sanitizer build) until a condition on a fresh screenshot holds.
settle() {
    local name=$1 condition=$2
    for _ in $(seq 50); do
        shot "$name"
        eval "$condition" && return 0
        sleep 0.2
    done
    return 1
}

# Whether a mean brightness is above a minimum: lit MEAN MIN.
lit() { awk -v m="$1" -v min="$2" 'BEGIN { exit !(m > min) }'; }

# A text as an extended regular expression that matches it literally: escape_pattern TEXT.
escape_pattern() { sed 's/[][\.|$(){}?+*^]/\\&/g' <<<"$1"; }
