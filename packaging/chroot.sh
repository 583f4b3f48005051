# SPDX-FileCopyrightText: 2026 The Lunivar developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: what the package scripts share to make clean Debian systems with
# mmdebstrap.
#
# check_release RELEASE: fails unless RELEASE is one the scripts build for: bookworm
# (Debian 12), trixie (Debian 13) or sid (unstable).
# debian_mirrors RELEASE: prints the archive's addresses for RELEASE, its updates and its
# security fixes (unstable has neither), one "deb URI SUITE main" line each, at the sites
# this machine's apt configuration names (a local mirror, a proxy), so that the chroot comes
# from the same archive. Unstable's Release file may have outlived its Valid-Until where the
# archive is a snapshot: its line alone lets apt take it.
# apt_cache_options DIR: mmdebstrap options that keep the downloaded packages in DIR between
# runs (one folder for each script and release, as CI runs them side by side); apt checks
# each against the archive's lists before it installs it.
# source_tree DIR [--upstream]: writes the tree as git has it (committed or not, ignored
# files left out) to DIR; the source package is made from that copy, never from the working
# tree's builds. With --upstream, debian/ is left out: the orig tarball's content.

check_release() {
    case $1 in
        bookworm | trixie | sid) ;;
        *) echo "Not a release the package is built for: '$1' (bookworm, trixie or sid)" >&2
           return 1 ;;
    esac
}

debian_mirrors() {
    local release=$1 targets main security
    check_release "$release" || return 1
    targets=$(apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' | sort -u)
    main=$(awk '$2 !~ /-security$/ && $1 ~ /debian\/?$/ { print $1; exit }' <<<"$targets")
    security=$(awk '$2 ~ /-security$/ { print $1; exit }' <<<"$targets")
    if [[ -z $main || -z $security ]]; then
        echo "The machine's apt sources name no Debian archive and security archive" \
             "(apt-get update first?): $targets" >&2
        return 1
    fi
    if [[ $release == sid ]]; then
        echo "deb [check-valid-until=no] $main sid main"
    else
        echo "deb $main $release main"
        echo "deb $main $release-updates main"
        echo "deb $security $release-security main"
    fi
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
    local out=$1 upstream=${2:-} top
    top=$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)
    mkdir -p "$out"
    (cd "$top" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do
            [[ -e $f ]] || continue
            [[ $upstream == --upstream && $f == debian/* ]] && continue
            printf '%s\0' "$f"
        done |
        tar --null -T - -cf -) | tar -C "$out" -xf -
}
