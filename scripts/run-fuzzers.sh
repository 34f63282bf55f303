#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a fixed time, starting from its saved corpus.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-60}
shopt -s nullglob
for target in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=tests/fuzz/corpus/${name#fuzz_}
    mkdir -p "$corpus"
    echo "== $name ($seconds s)"
    "$target" -max_total_time="$seconds" "$corpus"
done
