#!/usr/bin/env bash
# Builds a fuzzer with clang in its own build folder (the main build may use g++) and runs it for a bounded
# time over its seed corpus; the request fuzzer unless another is named.
#   run-fuzz.sh SOURCE_DIR BUILD_DIR SECONDS [FOLDER TARGET]
# FOLDER is the fuzzer's folder in the source tree (it holds corpus/), TARGET its build target.
set -euo pipefail
source_dir=$1
build_dir=$2
seconds=${3:-60}
folder=${4:-tests/server/fuzz}
target=${5:-zeroin_server_fuzz}
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
        -DZEROIN_BUILD_BENCHMARKS=OFF >"$build_dir.configure.log" 2>&1 || {
        cat "$build_dir.configure.log" >&2
        exit 1
    }
fi
cmake --build "$build_dir" --target "$target" -- -j8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/$folder/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
    "$work" "$source_dir/$folder/corpus"
