#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the server need, when they are missing.
# With --benchmarks it also installs the load generator, and the web server and Redis that the HTTP
# benchmarks compare with;
# with --web also what the web build and its browser tests need.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang lld clang-format clang-tidy
    nlohmann-json3-dev libpcre2-dev libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core libx11-dev xvfb
    libfontconfig1-dev fonts-wqy-microhei python3
    libboost-dev libssl-dev libsodium-dev libsqlite3-dev libpq-dev libcurl4-openssl-dev
    postgresql libfuzzer-14-dev libclang-rt-14-dev systemd
)
if [ "${1:-}" = "--benchmarks" ]; then
    packages+=(wrk nginx redis-server python3)
fi
# With --web, the web build's compiler and the browser its tests drive (node and npm may come with nodejs).
if [ "${1:-}" = "--web" ]; then
    packages+=(emscripten chromium dpkg-dev nodejs)
    command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "error: these packages are missing and installing them needs root (run with sudo)." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
