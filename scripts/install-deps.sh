#!/usr/bin/env bash
# Installs the Debian packages that are missing for one role:
#   install-deps.sh --game        what building and playing the game needs, nothing more
#   install-deps.sh --server      what building the server alone needs (cmake -DZEROIN_BUILD_GAME=OFF)
#   install-deps.sh               everything the tests need: the game, the server, the tools and the checks
#   install-deps.sh --benchmarks  that, plus the load generator and the web server the HTTP benchmarks compare with
#   install-deps.sh --web         that, plus what the web build and its browser tests need
# Nothing installed here is started: no system-wide database cluster or web server comes up.
set -euo pipefail

# ca-certificates: the game's HTTPS requests check the service's certificate against the system's
# authorities, and libcurl only recommends the package, which --no-install-recommends leaves out.
game=(
    build-essential cmake ninja-build pkg-config python3 ca-certificates
    nlohmann-json3-dev libboost-dev libpcre2-dev libcurl4-openssl-dev libpng-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig1-dev libicu-dev
    fonts-dejavu-core fonts-wqy-microhei
)
# The server alone, without its tests (-DZEROIN_BUILD_GAME=OFF -DZEROIN_BUILD_TESTS=OFF): the container
# recipe builds on this list.
server=(
    g++ make cmake ninja-build pkg-config ca-certificates
    nlohmann-json3-dev libboost-dev libpcre2-dev libssl-dev libsodium-dev libsqlite3-dev libpq-dev libhiredis-dev
)
# The tests' PostgreSQL is postgresql-15's binaries: tests/server/postgres-cluster.sh runs its own cluster;
# likewise their Redis (tests/server/redis-server.sh).
# git: scripts/check-style.sh lists the files to check with git ls-files. file: CPack's Debian packages
# find their library dependencies with it. openbox: the window manager that frames the game's window in
# the fullscreen tests. lintian and man-db check the packages; debootstrap and iproute2 give the container
# recipe's test its Debian root folders and its own network.
tests=(
    clang lld libc++-14-dev libc++abi-14-dev clang-format clang-tidy git libgtest-dev libgmock-dev libbenchmark-dev
    libx11-dev xvfb openbox libssl-dev libsodium-dev libsqlite3-dev libpq-dev libhiredis-dev
    postgresql-15 redis-server libfuzzer-14-dev libclang-rt-14-dev systemd
    dpkg-dev file desktop-file-utils appstream curl lintian man-db debootstrap iproute2
)

case "${1:-}" in
--game) packages=("${game[@]}") ;;
--server) packages=("${server[@]}") ;;
"") packages=("${game[@]}" "${server[@]}" "${tests[@]}") ;;
--benchmarks) packages=("${game[@]}" "${server[@]}" "${tests[@]}" wrk nginx) ;;
# The web build's compiler (emscripten, with binaryen's wasm-opt), its font subsetter (fonttools) and
# compressor (brotli), and the browser its tests drive (node and npm may come with nodejs).
--web)
    packages=("${game[@]}" "${server[@]}" "${tests[@]}" emscripten binaryen fonttools brotli chromium nodejs)
    command -v npm >/dev/null || packages+=(npm)
    ;;
*)
    echo "usage: install-deps.sh [--game | --server | --benchmarks | --web]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "error: these packages are missing and installing them needs root (run with sudo)." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# What is changed for the installation only comes back when this script ends, however it ends.
conf=/etc/postgresql-common/createcluster.conf
policy=/usr/sbin/policy-rc.d
saved_conf=
wrote_policy=
restore() {
    if [ -n "$saved_conf" ]; then
        cp -p "$saved_conf" "$conf"
        rm -f "$saved_conf"
    fi
    if [ -n "$wrote_policy" ]; then
        rm -f "$policy"
    fi
}
trap restore EXIT
# PostgreSQL's packages would create a cluster on port 5432, started now and at every boot: create none.
# The setting is postgresql-common's own, and where its file sets it already, that choice stands. Without
# the file (postgresql-common not installed yet) it is written for good and the package keeps it; a file
# that does not set it (postgresql-common's as shipped, left by an earlier PostgreSQL) gets it for this
# installation only, and its own text back afterwards.
if [[ " ${missing[*]} " == *" postgresql-15 "* ]]; then
    if [ ! -e "$conf" ]; then
        mkdir -p /etc/postgresql-common
        echo "create_main_cluster = false" >"$conf"
    elif ! grep -Eq '^[[:space:]]*create_main_cluster([[:space:]]|=)' "$conf"; then
        copy=$(mktemp /tmp/zeroin-createcluster.XXXXXX)
        cp -p "$conf" "$copy"
        saved_conf=$copy
        echo "create_main_cluster = false" >>"$conf"
    fi
fi
# And no service that a package would start (PostgreSQL, Redis, nginx) starts during the installation.
if [ ! -e "$policy" ]; then
    wrote_policy=1
    printf '#!/bin/sh\n# Written by zeroin install-deps.sh while it installs: no service starts.\nexit 101\n' >"$policy"
    chmod +x "$policy"
fi
apt-get update -q
# postgresql-common hands createcluster.conf to ucf: keep the one written above (as dpkg keeps old conffiles).
export UCF_FORCE_CONFFOLD=1
apt-get install -y -q --no-install-recommends -o Dpkg::Options::=--force-confdef \
    -o Dpkg::Options::=--force-confold "${missing[@]}"
# The tests run a Redis of their own; the package's service would start at every boot: keep it off.
if [[ " ${missing[*]} " == *" redis-server "* ]]; then
    systemctl disable redis-server.service >/dev/null 2>&1 || update-rc.d redis-server disable >/dev/null 2>&1 || true
fi
