#!/bin/sh
# Runs fuzz-jet-truth on a corpus for a while with two workers, then measures the corpus's line
# coverage of the reader (jet/) with the coverage build. With "share" as a fifth argument the
# damaged files are read through a slow share-like FUSE mount (tests/support/slowmount.py), so
# that the reader's own reads go to the read helpers at once. Findings land in ARTIFACT_DIR.
# usage: run_truth.sh FUZZ_BUILD_DIR CORPUS_DIR ARTIFACT_DIR SECONDS [share]
set -eu
build=$(cd "$1" && pwd)
mkdir -p "$2" "$3"
corpus=$(cd "$2" && pwd)
artifacts=$(cd "$3" && pwd)
seconds=$4
here=$(cd "$(dirname "$0")" && pwd)
[ -n "$(ls -A "$corpus")" ] || python3 "$here/make_truth_corpus.py" "$corpus"

work=$(mktemp -d)
mount=
cleanup() {
    [ -z "$mount" ] || fusermount3 -u "$mount" 2>/dev/null || true
    [ -z "${server:-}" ] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ "${5:-}" = share ]; then
    mkdir -p "$work/files" "$work/mount"
    DELAY=0.0002 /usr/bin/python3 "$here/../support/slowmount.py" "$work/files" "$work/mount" &
    server=$!
    tries=0
    while ! mountpoint -q "$work/mount"; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || { echo "run_truth.sh: the slow mount did not come up" >&2; exit 1; }
        sleep 0.1
    done
    mount=$work/mount
    export ZOLVEK_FUZZ_SHARE="$work/files:$work/mount"
fi

(cd "$artifacts" && "$build/fuzz/fuzz-jet-truth" -fork=2 -ignore_crashes=1 -max_total_time="$seconds" \
    -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus") || true

profile=$work/profile
mkdir -p "$profile"
(cd "$artifacts" && LLVM_PROFILE_FILE="$profile/run.profraw" "$build/fuzz/fuzz-jet-truth-coverage" -runs=0 \
    -artifact_prefix="$artifacts/" "$corpus" >/dev/null 2>&1) || true
llvm-profdata merge -sparse "$profile/run.profraw" -o "$profile/run.profdata"
llvm-cov report "$build/fuzz/fuzz-jet-truth-coverage" -instr-profile="$profile/run.profdata" \
    -ignore-filename-regex='(usr/include|tests/fuzz|jet/write|tools/)'
