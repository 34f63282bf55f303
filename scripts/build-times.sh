#!/usr/bin/env bash
# Where a build's and a test run's time went, from the build tree's own records: ninja's log of the last
# build (the time of each job, summed by target and by kind) and CTest's log of the last run (each CTest
# entry, and each GoogleTest test inside the sharded ones). Job times are wall times, which a shared
# machine stretches; compare kinds and targets within one run. Each ninja run starts its clock at 0, so
# the wall time given is that of the longest run since the tree was made.
#   scripts/build-times.sh build [build/ci] [top]   jobs of the last build, summed and the longest
#   scripts/build-times.sh tests [build/ci] [top]   CTest entries and GoogleTest tests of the last run
set -euo pipefail
what=${1:-build}
dir=${2:-build/ci}
top=${3:-25}

case "$what" in
build)
    # .ninja_log: start, end (ms), mtime, output, hash; a rebuilt output keeps its last line. A job with
    # several outputs (a tool writing a folder of files) has a line for each: it is counted once, under its
    # first output.
    jobs() {
        awk -F'\t' '!/^#/ { line[$4] = $0 } END { for (o in line) print line[o] }' "$dir/.ninja_log" |
            sort -t$'\t' -k1,1n -k4,4 | awk -F'\t' '!seen[$1 FS $2 FS $5]++'
    }
    jobs | awk -F'\t' -v top="$top" '
        { start[$4] = $1; end[$4] = $2 }
        END {
            first = -1; last = 0
            for (o in start) {
                t = (end[o] - start[o]) / 1000; total += t; n++
                if (first < 0 || start[o] < first) first = start[o]
                if (end[o] > last) last = end[o]
                kind = "other"
                if (o ~ /header_check/) kind = "header check"
                else if (o ~ /cmake_pch/) kind = "precompiled headers"
                else if (o ~ /\/Unity\/unity_/) kind = (o ~ /_tests\.dir|test_support|fuzz_replay/) ? "test unity batches" : "library unity batches"
                else if (o ~ /\.o$/) kind = (o ~ /_tests\.dir|fuzz_replay/) ? "test single files" : "library single files"
                else if (o !~ /\.a$/ && o !~ /CMakeFiles/) kind = "links and generated files"
                bykind[kind] += t
                target = o; sub(/\.dir\/.*/, "", target); sub(/.*CMakeFiles\//, "", target)
                bytarget[target] += t
            }
            printf "%d jobs, %.0f s of jobs in %.0f s of wall time\n\n", n, total, (last - first) / 1000
            for (k in bykind) printf "%9.1f s %5.1f%%  %s\n", bykind[k], 100 * bykind[k] / total, k | "sort -rn"
            close("sort -rn"); print ""
            for (k in bytarget) printf "%9.1f s  %s\n", bytarget[k], k | ("sort -rn | head -" top)
            close("sort -rn | head -" top); print "\nlongest jobs:"
        }'
    jobs | awk -F'\t' '{ printf "%9.1f s  %s\n", ($2 - $1) / 1000, $4 }' | sort -rn | head -"$top"
    ;;
tests)
    # LastTest.log: "n/m Testing: name", the test's output (GoogleTest's "[       OK ] Suite.Test (12 ms)"),
    # then "Test time =  1.23 sec".
    awk -v top="$top" '
        /^[0-9]+\/[0-9]+ Testing: / { entry = $3 }
        /^\[ +OK \] .* \([0-9]+ ms\)$/ { ms = $(NF-1); sub(/\(/, "", ms); inner[$4 " (" entry ")"] = ms / 1000 }
        /Test time = / { t = $(NF-1); times[entry] = t; total += t; n++ }
        END {
            printf "%d CTest entries, %.0f s in all\n", n, total
            for (e in times) printf "%9.1f s  %s\n", times[e], e | ("sort -rn | head -" top)
            close("sort -rn | head -" top); print "\nlongest GoogleTest tests:"
            for (e in inner) printf "%9.1f s  %s\n", inner[e], e | ("sort -rn | head -" top)
        }' "$dir/Testing/Temporary/LastTest.log"
    ;;
*)
    echo "usage: $0 build|tests [build dir] [top]" >&2
    exit 2
    ;;
esac
