#!/usr/bin/env bash
# The arm64 package and its programs under emulation: a Debian tree with amd64 and arm64 (made
# once by mmdebstrap from Debian's mirror, cached as a tar file in CACHE) cross-builds the
# programs and the look-up tests with crossbuild-essential-arm64 and the :arm64 -dev packages,
# runs those tests under qemu-user (ctest starts them through it), makes the package with cpack
# and installs it in the tree, where its zolvek-check answers a scan. Prints what it saw, one
# "key=value" line at a time, and ctest's own lines; exits 0 when every step passed, 77 when it
# could not run here (the reason on a "skip:" line), 1 on a failure (named on an "error:" line).
# Usage: cross-arm64.sh SOURCE CACHE OUT [SHARED_TESTDATA]
set -uo pipefail
source=$1 cache=$2 out=$3 shared=${4:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/tree.sh"
skip_status=77
# The tests that run emulated: the look-up over files and over real servers, and scans typed into
# the real window on Qt's offscreen platform.
emulated_tests='^(tst_priceformat|tst_lookup|tst_serverlookup|tst_windowlookup)$'
# Debian 13: its qemu-user (10) runs the fork of Qt's process start-up, which Debian 12's
# qemu 7.2 refuses ("fork failure"), so the tests can start their servers and helpers.
suite=${ZOLVEK_CROSS_SUITE:-trixie}

for tool in systemd-nspawn mmdebstrap sha256sum; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (packages systemd-container, mmdebstrap)"
done
[[ $(id -u) -eq 0 ]] || skip "building in a container tree with systemd-nspawn needs root"

# The build machine's tools, every -dev package of scripts/packages.txt for arm64, the servers
# and fonts the tests use (the servers are the build machine's own: they run natively).
# systemd: the package's maintainer scripts (systemd-sysusers makes the kiosk user).
packages=crossbuild-essential-arm64,make,cmake,pkg-config,file,dpkg-dev,qemu-user-static,postgresql,mariadb-server,openssl,locales
packages+=,systemd
packages+=,fonts-liberation,fonts-crosextra-carlito,fonts-dejavu-core,fonts-dejavu-extra
packages+=,$(grep -E -e '-dev$' "$source/scripts/packages.txt" | grep -v -e '^build-essential$' -e '^libbenchmark-dev$' |
    sed 's/$/:arm64/' | sort -u | tr '\n' ',')
packages=${packages%,}
mapfile -t sources < <(debian_sources "$suite")
tree_options=(--architectures=amd64,arm64)
cached_tree "$cache" "$suite-cross-arm64" "$packages" "${sources[@]}"

mkdir -p "$out" || fail "cannot create $out"
trap 'rm -rf --one-file-system "$tree_root"' EXIT
trap 'exit 143' TERM INT HUP
unpack_tree "$tree_tar" "$out"
root=$tree_root
rm -rf "$out/build" "$out/deb" && mkdir -p "$out/build" "$out/deb" || fail "cannot clear $out"
binds=(--bind-ro="$source":/src --bind="$out/build":/build --bind="$out/deb":/deb)
[[ -n $shared && -d $shared ]] && binds+=(--bind-ro="$shared":/shared/testdata)
in_tree() {
    systemd-nspawn --quiet --pipe --register=no --keep-unit --private-network --directory="$root" "${binds[@]}" \
        --setenv=LANG=C.UTF-8 --setenv=QT_QPA_PLATFORM=offscreen "$@" </dev/null
}
# The tests' Turkish settings.
in_tree /bin/sh -c "sed -i 's/^# *\\(tr_TR.UTF-8 UTF-8\\)/\\1/' /etc/locale.gen && locale-gen >/dev/null" ||
    fail "cannot generate tr_TR.UTF-8 in the tree"

log=$out/build.log
qemu=$(in_tree /bin/sh -c 'command -v qemu-aarch64-static || command -v qemu-aarch64')
say "qemu=$(in_tree /bin/sh -c "$qemu --version | head -n1")"
if ! in_tree /bin/sh -c 'cmake -S /src -B /build -DCMAKE_TOOLCHAIN_FILE=/src/cmake/aarch64-linux-gnu.cmake \
        -DZOLVEK_BENCH=OFF -DZOLVEK_SHARED_TESTDATA=/shared/testdata/jet &&
    cmake --build /build -j"$(nproc)" --target zolvek zolvek-check zolvek-jet zolvek-mkdb \
        tst_priceformat tst_lookup tst_serverlookup tst_windowlookup' >"$log" 2>&1; then
    tail -n 40 "$log"
    fail "the arm64 cross build failed (log: $log)"
fi
say "window-architecture=$(in_tree /usr/bin/file -b /build/bin/zolvek | cut -d, -f2 | sed 's/^ *//')"

# The look-up tests, each started by ctest through qemu.
in_tree ctest --test-dir /build -R "$emulated_tests" --output-on-failure >"$out/ctest.log" 2>&1
tests=$?
cat "$out/ctest.log"
say "emulated-tests-status=$tests"

# The package, labelled arm64, installed into the tree (its dependencies for arm64, a whole
# desktop stack, are not there: --force-depends), and its installation check asked for one
# barcode of a database that the packaged zolvek-mkdb writes, all under qemu.
if ! in_tree /bin/sh -c 'cd /build && cpack -G DEB -B /deb' >>"$log" 2>&1; then
    tail -n 40 "$log"
    fail "cpack failed in the arm64 tree (log: $log)"
fi
deb=$(find "$out/deb" -maxdepth 1 -name 'zolvek_*.deb' | head -n1)
[[ -n $deb ]] || fail "cpack made no package in the arm64 tree"
say "deb=$deb"
architecture=$(dpkg-deb --field "$deb" Architecture)
say "deb-architecture=$architecture"
scan=$(in_tree /bin/sh -c "dpkg --force-depends -i /deb/$(basename "$deb") >/dev/null 2>&1 || exit 10
    cd /opt/zolvek && printf 'barkod;urun;satis\n8690504012345;Kavrulmuş Fındık İçi 1 kg;1249.9\n' >/tmp/fiyat.csv &&
    printf '[ayar]\r\nip=/opt/zolvek/urunler.mdb\r\n' >QEL.dll &&
    $qemu ./zolvek-mkdb /tmp/fiyat.csv urunler.mdb >/dev/null || exit 11
    LANG=tr_TR.UTF-8 $qemu ./zolvek-check --barcode 8690504012345 ." 2>&1)
check=$?
price=$(grep -m1 'Fiyat:' <<<"$scan" | sed 's/^ *//')
say "installed-check-status=$check"
say "installed-check-price=$price"

[[ $tests -eq 0 ]] || fail "tests failed under emulation"
[[ $architecture == arm64 ]] || fail "the package is labelled $architecture, not arm64"
[[ $check -eq 0 && $price == "Fiyat:  1.249,90" ]] || fail "the installed zolvek-check did not answer the scan: $scan"
say "passed"
