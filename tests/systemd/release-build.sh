#!/usr/bin/env bash
# Builds the Debian package inside a minimal tree of another Debian release, made with mmdebstrap
# from Debian's mirror and the names in scripts/packages.txt (the tree is cached as a tar file,
# keyed by its package list, in CACHE, and built once). The build is the README's: the programs
# only, then cpack. Reports "deb=PATH" of the package in OUT, or "skip: why" / "error: why".
# Usage: release-build.sh SUITE SOURCE CACHE OUT
#   SUITE: a Debian release's code name (trixie); SOURCE: this project's source folder.
set -uo pipefail
suite=$1 source=$2 cache=$3 out=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/tree.sh"

for tool in systemd-nspawn mmdebstrap sha256sum; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (packages systemd-container, mmdebstrap)"
done
[[ $(id -u) -eq 0 ]] || skip "building in a container tree with systemd-nspawn needs root"

packages=$(grep -v -e '^#' -e '^$' "$source/scripts/packages.txt" | sort -u | tr '\n' ',')
packages=${packages%,}
mapfile -t sources < <(debian_sources "$suite")
tree_options=()
cached_tree "$cache" "$suite-build" "$packages" "${sources[@]}"

mkdir -p "$out" || fail "cannot create $out"
trap 'rm -rf --one-file-system "$tree_root"' EXIT
unpack_tree "$tree_tar" "$out"
root=$tree_root
trap 'exit 143' TERM INT HUP
rm -rf "$out/build-deb" "$out/deb"
mkdir -p "$out/build-deb" "$out/deb"

# The README's package build, as a shop's technician runs it on that release.
log=$out/build.log
if ! systemd-nspawn --quiet --pipe --register=no --keep-unit --private-network --directory="$root" \
    --bind-ro="$source":/src --bind="$out/build-deb":/build --bind="$out/deb":/deb --setenv=LANG=C.UTF-8 \
    /bin/sh -c 'cmake -S /src -B /build -DZOLVEK_TESTS=OFF -DZOLVEK_BENCH=OFF &&
        cmake --build /build -j"$(nproc)" && cd /build && cpack -G DEB -B /deb' </dev/null >"$log" 2>&1; then
    tail -n 40 "$log"
    fail "the package build in the $suite tree failed (log: $log)"
fi
deb=$(find "$out/deb" -maxdepth 1 -name 'zolvek_*.deb' | head -n1)
[[ -n $deb ]] || fail "cpack made no package in the $suite tree"
say "warnings=$(grep -c 'warning:' "$log")"
say "deb=$deb"
