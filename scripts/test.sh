#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice over: all of them with AddressSanitizer
# and UndefinedBehaviorSanitizer, and those of the code that uses threads with ThreadSanitizer. Both
# builds treat compiler warnings as errors. Between the two, the Debian packages are built as they ship,
# checked, installed and run (scripts/test-packages.sh). ZEROIN_TEST_PRESET=<preset> runs one preset only.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

run_preset() {
    local preset=$1
    shift
    echo "== $preset"
    cmake --preset "$preset" -DZEROIN_WARNINGS_AS_ERRORS=ON
    cmake --build --preset "$preset" "$@"
    ctest --preset "$preset" -j "$jobs"
}

if [ -n "${ZEROIN_TEST_PRESET:-}" ]; then
    run_preset "$ZEROIN_TEST_PRESET"
    exit
fi
run_preset asan
# The dealing code once more on libc++ (the library of clang's other platforms and of the web build): a
# seed must deal the same recorded sets there.
echo "== libc++"
cmake -S tests/portable -B build/libcxx -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS=-stdlib=libc++
cmake --build build/libcxx
ctest --test-dir build/libcxx --output-on-failure
# The Debian packages as they ship, checked, installed and run (as root; otherwise only built and checked).
scripts/test-packages.sh
# The container recipe's steps in plain Debian root folders (no container engine here), building the
# server alone on the server's packages only.
scripts/test-container.sh
# The README's commands, top to bottom, as a new user would run them (those marked as needing systemd,
# root on the system or another host aside).
scripts/check-readme.py
# The screens and the programs stay out of this build: only what the "threads" tests need is built.
run_preset tsan --target zeroin_tests zeroin_rules_tests zeroin_server_tests zeroin_cloud_tests zeroin_sdl_tests
