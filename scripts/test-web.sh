#!/usr/bin/env bash
# Builds the web build and plays it in Debian's chromium at a phone's size (web/tests); screenshots of
# every screen go to build/web/screens.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web-build.sh
# The cloud tests run the real server, as the desktop tests do (the asan preset's, built by scripts/test.sh).
cmake --preset asan >/dev/null
cmake --build --preset asan --target zeroin-server
(cd web && npm ci --no-audit --no-fund --loglevel=error)
cd web
exec node --test --test-concurrency=1 tests/
