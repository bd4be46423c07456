#!/usr/bin/env bash
# Instructions per iteration of the fixed-count benchmarks in zeroin_bench ("Instructions/..."), counted
# by callgrind: the same figure for the same binary however busy the machine is.
#   benchmarks/instructions.sh BUILD_DIR     (a release build with zeroin_bench, e.g. build/release)
set -euo pipefail
build=$1
bench="$build/benchmarks/zeroin_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
iterations=100000
# name in zeroin_bench, the function that runs it
for pair in "Assignment BM_MonitoredAssignmentThreeSubscribers" "ThreeStdFunctions BM_ThreeStdFunctions"; do
    set -- $pair
    valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" --toggle-collect="*$2*" \
        "$bench" --benchmark_filter="^Instructions/$1/" >/dev/null 2>"$work/$1.log" ||
        { cat "$work/$1.log" >&2; exit 1; }
    total=$(callgrind_annotate "$work/$1.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
    echo "$1: $((total / iterations)) instructions per iteration ($total over $iterations)"
done
