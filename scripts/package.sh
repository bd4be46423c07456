#!/usr/bin/env bash
# Builds the Debian packages as they ship into build/package: zeroin_<version>_<arch>.deb (the game),
# zeroin-server_<...>.deb, and their -dbgsym packages with the debug symbols. Optimised with debug
# symbols (stripped into the -dbgsym packages), hardened with Debian's flags, and free of the builder's
# paths (no fallback on the checkout's data, source paths mapped to the package's name).
# Install them with: apt install ./build/package/zeroin_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEROIN_BUILD_TESTS=OFF \
    -DZEROIN_BUILD_BENCHMARKS=OFF -DZEROIN_WARNINGS_AS_ERRORS=OFF -DZEROIN_SOURCE_ASSETS=OFF \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$PWD=zeroin" >/dev/null
cmake --build build/package
rm -f build/package/*.deb build/package/*.ddeb
(cd build/package && cpack -G DEB >cpack.log 2>&1) || { cat build/package/cpack.log >&2; exit 1; }
# CPack lists a -dbgsym package's files by their path in the build folder and gives it no documents:
# list them as dpkg does, and point its documents at the package it belongs to, as Debian's own do.
for ddeb in build/package/*-dbgsym_*.ddeb; do
    tree=$(mktemp -d)
    dpkg-deb -R "$ddeb" "$tree"
    package=$(dpkg-deb -f "$ddeb" Package)
    mkdir -p "$tree/usr/share/doc"
    ln -s "${package%-dbgsym}" "$tree/usr/share/doc/$package"
    find "$tree/usr/lib/debug" -type f -exec chmod 0644 {} +
    (cd "$tree" && find usr -type f -printf '%P\0' | sort -z | (cd usr && xargs -0 md5sum) |
        sed 's|  |  usr/|' >DEBIAN/md5sums)
    dpkg-deb --root-owner-group -b "$tree" "$ddeb" >/dev/null
    rm -rf "$tree"
done
ls build/package/*.deb build/package/*.ddeb
