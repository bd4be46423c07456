#!/usr/bin/env bash
# Installs what is missing, builds the release, and runs the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
exec build/release/app/zeroin "$@"
