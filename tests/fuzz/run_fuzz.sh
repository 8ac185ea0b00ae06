#!/bin/sh
# Runs fuzz-jet-reader on a corpus for a while, then measures the corpus's line coverage with
# the coverage build. Crashing inputs land in ARTIFACT_DIR.
# usage: run_fuzz.sh FUZZ_BUILD_DIR CORPUS_DIR ARTIFACT_DIR SECONDS
set -eu
build=$1
corpus=$2
artifacts=$3
seconds=$4
mkdir -p "$artifacts"
build=$(cd "$build" && pwd)
corpus=$(cd "$corpus" && pwd)
artifacts=$(cd "$artifacts" && pwd)
# The jobs write their logs (fuzz-N.log) to the current folder: the artifacts' one.
(cd "$artifacts" && "$build/fuzz/fuzz-jet-reader" -max_total_time="$seconds" -max_len=400000 -timeout=10 \
    -rss_limit_mb=4096 -jobs=4 -workers=4 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus") || true

profile=$(mktemp -d)
LLVM_PROFILE_FILE="$profile/run.profraw" "$build/fuzz/fuzz-jet-reader-coverage" -runs=0 "$corpus" >/dev/null 2>&1 || true
llvm-profdata merge -sparse "$profile/run.profraw" -o "$profile/run.profdata"
llvm-cov report "$build/fuzz/fuzz-jet-reader-coverage" -instr-profile="$profile/run.profdata" \
    -ignore-filename-regex='(usr/include|fuzz_jet_reader)'
rm -rf "$profile"
