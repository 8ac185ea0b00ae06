# Helpers of the container tests, sourced: report lines for the test to judge, and Debian trees
# made once by mmdebstrap and cached as tar files.

tree_tar= tree_root=

say() { printf '%s\n' "$*"; }
# A script that ctest runs itself sets skip_status=77 (its SKIP_RETURN_CODE).
skip() {
    say "skip: $*"
    exit "${skip_status:-0}"
}
fail() {
    say "error: $*"
    exit 1
}

# The code name of the release this machine runs (bookworm, trixie).
host_suite() {
    (. /etc/os-release && printf '%s\n' "${VERSION_CODENAME:-}")
}

# Debian's mirror for SUITE, one apt source line a line: the release, its updates and its
# security updates. ZOLVEK_TEST_MIRROR names another mirror of Debian's (a local copy).
debian_sources() {
    local suite=$1 mirror=${ZOLVEK_TEST_MIRROR:-http://deb.debian.org/debian}
    say "deb $mirror $suite main"
    say "deb $mirror $suite-updates main"
    say "deb ${ZOLVEK_TEST_SECURITY_MIRROR:-http://deb.debian.org/debian-security} $suite-security main"
}

# cached_tree CACHE NAME PACKAGES SOURCE...: the tar file of a minbase tree of the suite named in
# the sources with PACKAGES (comma-separated) and the options in the array tree_options (e.g.
# --architectures=amd64,arm64), made by mmdebstrap unless a tree of the same list is cached.
# Older trees of NAME go. Sets tree_tar to the tar file's path.
cached_tree() {
    local cache=$1 name=$2 packages=$3
    shift 3
    local suite key tarball
    tree_tar=
    suite=$(awk '{print $3; exit}' <<<"$1")
    key=$( (
        printf '%s\n' "$packages" "${tree_options[@]}" "$@"
        mmdebstrap --version
    ) | sha256sum | cut -c1-16)
    tarball=$cache/$name-$key.tar
    mkdir -p "$cache" || fail "cannot create $cache"
    if [[ ! -s $tarball ]]; then
        say "building the $name tree (mmdebstrap, cached as $tarball)"
        rm -f "$cache/$name"-*.tar "$cache/partial-$name"-*.tar
        if ! mmdebstrap --variant=minbase --format=tar "${tree_options[@]}" --include="$packages" "$suite" \
            "$cache/partial-$name-$key.tar" "$@" >"$cache/$name.log" 2>&1; then
            rm -f "$cache/partial-$name-$key.tar"
            if grep -qE 'Failed to fetch|Temporary failure resolving|Could not connect|Unable to connect|apt-get update( -error-on=any)? failed' \
                "$cache/$name.log"; then
                skip "the Debian package registry is not reachable: $(grep -m1 -E '^(E|W):' "$cache/$name.log")"
            fi
            tail -n 40 "$cache/$name.log"
            fail "mmdebstrap failed for the $name tree (log: $cache/$name.log)"
        fi
        mv "$cache/partial-$name-$key.tar" "$tarball" || fail "cannot keep $tarball"
    fi
    tree_tar=$tarball
}

# unpack_tree TARBALL FOLDER: a fresh copy of the tree in FOLDER/root.PID, whose path it sets in
# tree_root.
# Copies left by runs that were killed before they could clean up go first.
unpack_tree() {
    local tarball=$1 folder=$2 old pid root
    for old in "$folder"/root.*; do
        [[ -d $old ]] || continue
        pid=${old##*.}
        kill -0 "$pid" 2>/dev/null || rm -rf --one-file-system "$old"
    done
    root=$folder/root.$$
    tree_root=$root
    mkdir -p "$root" && tar -C "$root" -xf "$tarball" || fail "cannot unpack $tarball"
}
