#!/usr/bin/env bash
# Builds the release Debian packages, zeroin_<version>_<arch>.deb (the game) and zeroin-server_<...>.deb,
# into build/package. Install them with: apt install ./build/package/zeroin_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEROIN_BUILD_TESTS=OFF \
    -DZEROIN_BUILD_BENCHMARKS=OFF -DZEROIN_WARNINGS_AS_ERRORS=OFF
cmake --build build/package
(cd build/package && cpack -G DEB)
ls build/package/*.deb
