#!/usr/bin/env bash
# Builds inside a minimal tree of another Debian release, made with mmdebstrap from Debian's
# mirror and the names in scripts/packages.txt (the tree is cached as a tar file, keyed by its
# package list, in CACHE, and built once).
#   package: the README's build (the programs only, then cpack); reports "deb=PATH" of the
#     package in OUT, or "skip: why" / "error: why".
#   tests: the whole build, and every test but the container ones (ctest -LE systemd) run there
#     as scripts/test runs them; exits with ctest's status, 77 when it cannot run here.
# Usage: release-build.sh SUITE SOURCE CACHE OUT [package|tests] [SHARED_TESTDATA]
#   SUITE: a Debian release's code name (trixie); SOURCE: this project's source folder.
set -uo pipefail
suite=$1 source=$2 cache=$3 out=$4 mode=${5:-package} shared=${6:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/tree.sh"
[[ $mode == tests ]] && skip_status=77

for tool in systemd-nspawn mmdebstrap sha256sum; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (packages systemd-container, mmdebstrap)"
done
[[ $(id -u) -eq 0 ]] || skip "building in a container tree with systemd-nspawn needs root"

# Not Firebird's server: the tests' private Firebird server does not start from Debian 13's
# package (its engine opens the system's security database, not the one its root names), so the
# Firebird cases skip there and run on the build machine's release.
packages=$(grep -v -e '^#' -e '^$' -e '^firebird3\.0-server$' -e '^firebird3\.0-utils$' "$source/scripts/packages.txt" |
    sort -u | tr '\n' ',')
packages=${packages%,}
mapfile -t sources < <(debian_sources "$suite")
tree_options=()
cached_tree "$cache" "$suite-build" "$packages" "${sources[@]}"

mkdir -p "$out" || fail "cannot create $out"
trap 'rm -rf --one-file-system "$tree_root"' EXIT
unpack_tree "$tree_tar" "$out"
root=$tree_root
trap 'exit 143' TERM INT HUP
binds=(--bind-ro="$source":/src)
in_tree() {
    systemd-nspawn --quiet --pipe --register=no --keep-unit --private-network --directory="$root" "${binds[@]}" \
        --setenv=LANG=C.UTF-8 "$@" </dev/null
}

if [[ $mode == tests ]]; then
    rm -rf "$out/build-tests" && mkdir -p "$out/build-tests" || fail "cannot clear $out/build-tests"
    binds+=(--bind="$out/build-tests":/build)
    [[ -n $shared && -d $shared ]] && binds+=(--bind-ro="$shared":/shared/testdata)
    in_tree /bin/sh -c "sed -i 's/^# *\(tr_TR.UTF-8 UTF-8\)/\1/' /etc/locale.gen && locale-gen >/dev/null" ||
        fail "cannot generate tr_TR.UTF-8 in the $suite tree"
    if ! in_tree /bin/sh -c 'cmake -S /src -B /build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVEK_BENCH=OFF \
            -DZOLVEK_SHARED_TESTDATA=/shared/testdata/jet && cmake --build /build -j"$(nproc)"' \
        >"$out/build-tests.log" 2>&1; then
        tail -n 40 "$out/build-tests.log"
        fail "the build in the $suite tree failed (log: $out/build-tests.log)"
    fi
    say "warnings=$(grep -c 'warning:' "$out/build-tests.log")"
    in_tree --setenv=QT_QPA_PLATFORM=offscreen /bin/sh -c 'ctest --test-dir /build -LE systemd -j"$(nproc)" --output-on-failure'
    exit $?
fi

rm -rf "$out/build-deb" "$out/deb"
mkdir -p "$out/build-deb" "$out/deb"
binds+=(--bind="$out/build-deb":/build --bind="$out/deb":/deb)
# The README's package build, as a shop's technician runs it on that release.
log=$out/build.log
if ! in_tree /bin/sh -c 'cmake -S /src -B /build -DZOLVEK_TESTS=OFF -DZOLVEK_BENCH=OFF &&
        cmake --build /build -j"$(nproc)" && cd /build && cpack -G DEB -B /deb' >"$log" 2>&1; then
    tail -n 40 "$log"
    fail "the package build in the $suite tree failed (log: $log)"
fi
deb=$(find "$out/deb" -maxdepth 1 -name 'zolvek_*.deb' | head -n1)
[[ -n $deb ]] || fail "cpack made no package in the $suite tree"
say "warnings=$(grep -c 'warning:' "$log")"
say "deb=$deb"
