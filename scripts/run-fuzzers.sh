#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build for a fixed time each.
#
#   scripts/run-fuzzers.sh [--merge] [BUILD_DIR] [TARGET...]
#
# Each target reads its saved corpus (tests/fuzz/corpus/<target>/) but writes what it finds into a scratch
# corpus in the build tree (<BUILD_DIR>/fuzz-work/<target>/corpus), so the tracked corpus only changes on
# request. Crashes, leaks and timeouts go to <BUILD_DIR>/fuzz-work/<target>/artifacts/. The longest input
# and the per-input timeout come from the target's .options file, written by the build.
#
# --merge: after fuzzing, merge the scratch corpus into the tracked one, keeping only the inputs that add
#          coverage (libFuzzer's minimising merge).
# FUZZ_SECONDS: time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

merge=0
if [ "${1:-}" = "--merge" ]; then
    merge=1
    shift
fi
build=${1:-build/fuzz}
[ $# -gt 0 ] && shift
seconds=${FUZZ_SECONDS:-60}

targets=()
if [ $# -gt 0 ]; then
    for name in "$@"; do targets+=("$build/tests/fuzz/fuzz_${name#fuzz_}"); done
else
    shopt -s nullglob
    for target in "$build"/tests/fuzz/fuzz_*; do
        [ -x "$target" ] && [ -f "$target" ] && targets+=("$target")
    done
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/tests/fuzz (build the fuzz preset first)" >&2
    exit 2
fi

failed=()
for target in "${targets[@]}"; do
    name=$(basename "$target")
    short=${name#fuzz_}
    if [ ! -x "$target" ]; then
        echo "$name: no such fuzz target in $build/tests/fuzz" >&2
        exit 2
    fi
    options=()
    if [ -f "$target.options" ]; then
        mapfile -t options < "$target.options"
    fi
    tracked=tests/fuzz/corpus/$short
    work=$build/fuzz-work/$short
    mkdir -p "$tracked" "$work/corpus" "$work/artifacts"

    echo "== $name ($seconds s ${options[*]})"
    # The first corpus directory receives new inputs; the tracked one is only read.
    if ! "$target" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$work/artifacts/" "$work/corpus" "$tracked"; then
        failed+=("$name")
        echo "$name: failed; inputs in $work/artifacts/" >&2
    fi
    if [ "$merge" -eq 1 ]; then
        before=$(find "$tracked" -type f | wc -l)
        "$target" "${options[@]}" -merge=1 -artifact_prefix="$work/artifacts/" "$tracked" "$work/corpus"
        after=$(find "$tracked" -type f | wc -l)
        echo "$name: merged $((after - before)) new inputs into $tracked"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
