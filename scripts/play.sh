#!/usr/bin/env bash
# Installs what the game needs and is missing, builds the game alone (release), and runs it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --game
cmake --preset play
cmake --build --preset play
exec build/play/app/zeroin "$@"
