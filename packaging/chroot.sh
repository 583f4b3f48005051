# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: what the package scripts share to make clean Debian 12 systems with
# mmdebstrap.
#
# debian_mirrors: prints the archive's addresses for bookworm, its updates and its security
# fixes, one "deb URI SUITE main" line each, as this machine's apt configuration has them
# (a local mirror, a proxy, a snapshot), so that the chroot comes from the same archive.
# apt_cache_options DIR: mmdebstrap options that keep the downloaded packages in DIR between
# runs; apt checks each against the archive's lists before it installs it.
# source_tree DIR: writes the tree as git has it (committed or not, ignored files left out)
# to DIR; the source package is made from that copy, never from the working tree's builds.

debian_mirrors() {
    local lines
    lines=$(apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' |
        awk '$2 ~ /^bookworm(-updates|-security)?$/ { print "deb " $1 " " $2 " main" }' |
        sort -u)
    if [[ $(grep -c . <<<"$lines") != 3 ]]; then
        echo "The machine's apt sources do not name bookworm, its updates and security" \
             "fixes (apt-get update first?): $lines" >&2
        return 1
    fi
    echo "$lines"
}

apt_cache_options() {
    local cache=$1
    mkdir -p "$cache"
    printf '%s\n' --skip=download/empty --skip=essential/unlink \
        "--setup-hook=mkdir -p \"\$1\"/var/cache/apt/archives" \
        "--setup-hook=sync-in $cache /var/cache/apt/archives" \
        "--customize-hook=sync-out /var/cache/apt/archives $cache"
}

source_tree() {
    local out=$1 top
    top=$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)
    mkdir -p "$out"
    (cd "$top" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -C "$out" -xf -
}
