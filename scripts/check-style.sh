#!/usr/bin/env bash
# Checks what the build cannot: the layout of every C++ file against .clang-format, and the shipped code
# against .clang-tidy, whose findings are errors. Needs a configured build folder for the compile
# commands (the asan preset's by default; scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/asan}
[ -f "$build/compile_commands.json" ] || cmake --preset asan >/dev/null

echo "== clang-format"
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror

echo "== clang-tidy"
# A .clang-tidy that does not parse is only reported, and clang-tidy goes on with its defaults, which find
# nothing here: refuse it instead.
config_errors=$(clang-tidy-14 --dump-config 2>&1 >/dev/null)
if [ -n "$config_errors" ]; then
    echo "$config_errors" >&2
    echo ".clang-tidy does not parse" >&2
    exit 1
fi
# The shipped code only: the tests and benchmarks follow the same style but are not linted.
shipped='^'"$(pwd)"'/(app|platform|protocol|rules|core|modes|ui|skins|persistence|backend|services|server)/'
run-clang-tidy-14 -quiet -p "$build" -j "$(nproc)" "$shipped" >"$build/clang-tidy.log" 2>&1 || {
    # No finding at all means clang-tidy itself failed (a crash, a file it could not read): say so.
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E 'warning:|error:|Stack dump|Program arguments' |
        sort -u >&2 || true
    echo "clang-tidy failed on the problems above (all of its output: $build/clang-tidy.log)" >&2
    exit 1
}
echo "clang-tidy: no findings"
