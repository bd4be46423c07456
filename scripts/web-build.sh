#!/usr/bin/env bash
# Builds the game for browsers: the libraries once (scripts/web-deps.sh), then the `web` preset, into
# build/web/site, a folder of static files to serve as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --web
scripts/web-deps.sh
export NODE_PATH=/usr/share/nodejs
cmake --preset web
cmake --build --preset web -j "${ZEROIN_WEB_JOBS:-$(nproc)}"
echo "web build ready in build/web/site"
