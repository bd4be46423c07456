#!/usr/bin/env bash
# Builds the save-file fuzzer with clang in its own build folder (the main build may use g++) and runs it
# for a bounded time over the seed corpus.
#   run-fuzz.sh SOURCE_DIR BUILD_DIR SECONDS
set -euo pipefail
source_dir=$1
build_dir=$2
seconds=${3:-30}
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
        -DZEROIN_BUILD_BENCHMARKS=OFF >"$build_dir.configure.log" 2>&1 || {
        cat "$build_dir.configure.log" >&2
        exit 1
    }
fi
cmake --build "$build_dir" --target zeroin_save_fuzz -- -j4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/tests/persistence/fuzz/zeroin_save_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len=4096 "$work" "$source_dir/tests/persistence/fuzz/corpus"
