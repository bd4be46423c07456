#!/usr/bin/env bash
# Builds the web build and plays it in Debian's chromium at a phone's size (web/tests); screenshots of
# every screen go to build/web/screens. Then counts the page's bytes on the wire (web/benchmarks/page-bytes.mjs),
# failing when the first visit or a returning start downloads more than its goal.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web-build.sh
# The dealing code on emscripten's libc++, run in node: a seed deals the recorded sets there too
# (tests/portable, as scripts/test.sh does on the desktop's libc++).
prefix=build/web-deps/prefix
mapfile -t portable_sources <tests/portable/sources.txt
em++ -std=c++20 -O1 -fexceptions -sENVIRONMENT=node -sSINGLE_FILE=1 -I. -I"$prefix/include" \
    "${portable_sources[@]}" "$prefix/lib/libpcre2-8.a" -o build/web/portable-seed-test.js
node build/web/portable-seed-test.js
# The cloud tests run the real server, as the desktop tests do (the asan preset's, built by scripts/test.sh).
cmake --preset asan >/dev/null
cmake --build --preset asan --target zeroin-server
(cd web && npm ci --no-audit --no-fund --loglevel=error)
cd web
node --test --test-concurrency=1 tests/
# The page's bytes on the wire through a counting proxy, against their goals (docs/performance.md).
node benchmarks/page-bytes.mjs
