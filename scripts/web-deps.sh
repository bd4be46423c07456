#!/usr/bin/env bash
# Builds the web build's libraries (SDL2, SDL2_image, FreeType, SDL2_ttf, SDL2_mixer, PCRE2) with
# emscripten from Debian's source packages, at pinned versions whose files are checked against the hashes
# below, into build/web-deps/prefix. A library already built at its pinned version is not built again.
# emscripten's own ports would download at build time, which a machine without the internet cannot do.
set -euo pipefail
cd "$(dirname "$0")/.."

root="$PWD/build/web-deps"
prefix="$root/prefix"
jobs=${ZEROIN_WEB_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs

# package version, then the SHA-256 of every file the source package is made of.
declare -A versions=(
    [libsdl2]=2.26.5+dfsg-1
    [libsdl2-image]=2.6.3+dfsg-1
    [freetype]=2.12.1+dfsg-5+deb12u4
    [libsdl2-ttf]=2.20.1+dfsg-2
    [libsdl2-mixer]=2.6.2+dfsg-2
    [pcre2]=10.42-1
)
hashes="
95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136  libsdl2_2.26.5+dfsg-1.dsc
45a0454e18b1bea85960d090e691c39216442610e600a6aec7cc99de525f4158  libsdl2_2.26.5+dfsg-1.debian.tar.xz
b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3  libsdl2_2.26.5+dfsg.orig.tar.gz
185eaaba97a90b71f2c951a60c61b7ea400129b0fefe5b9272cabd709ec0c7ed  libsdl2-image_2.6.3+dfsg-1.dsc
bb78718c374366c4997698203b8d8658eafe7a7e5097562c2fb56ca74194ef07  libsdl2-image_2.6.3+dfsg-1.debian.tar.xz
6ab05c624f6c7a5d2701e36d6b16079be8c6445fca29f6f0a85eb8e746b4b3d6  libsdl2-image_2.6.3+dfsg.orig.tar.gz
eead829b4bc79107e8e79c4da006110dffe264f9d48b3ba02f76cf7e84b64389  freetype_2.12.1+dfsg-5+deb12u4.dsc
c625a97a78e4c74acd32e5b63b3973c9ea8a5c3d7b7f8f7c02def4421589c61b  freetype_2.12.1+dfsg-5+deb12u4.debian.tar.xz
7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1  freetype_2.12.1+dfsg.orig.tar.xz
ce729d97f166a919a6a3037c949af01d5d6e1783614024d72683153f0bc5ef05  freetype_2.12.1+dfsg.orig-ft2demos.tar.xz
6664a32e4eedaa89f45422c1150e32da46fd301c972cbfd19d2dcc6dd96f07d1  freetype_2.12.1+dfsg.orig-ft2docs.tar.xz
46a54b380c3a81ddda5a62d31204621411276cafdebd97011b4ad2c0f085e64b  libsdl2-ttf_2.20.1+dfsg-2.dsc
864ae48a3b65f08bd14544ad50718037555c49f775d2622035723dcc629ee546  libsdl2-ttf_2.20.1+dfsg-2.debian.tar.xz
89a5712f569ef3444b3388561eaa3cfa2ddfe2551c3146efac774a88c2e2e8af  libsdl2-ttf_2.20.1+dfsg.orig.tar.xz
ef16e515917151751644bc9413383864527bbb58707803deb683e0c91b0aacc0  libsdl2-mixer_2.6.2+dfsg-2.dsc
46b574b7567c8cc682a387f7199cca229d59e6dcfca2a2d8e608b74d4f478b3a  libsdl2-mixer_2.6.2+dfsg-2.debian.tar.xz
648d9545a92a4839b5edecc775d54608516bc8963d609a8d2193df94518ca072  libsdl2-mixer_2.6.2+dfsg.orig.tar.xz
726dafe7a8d07332d4df61edf23f384ddb158b2b263846273d1103b6b9a7c176  pcre2_10.42-1.dsc
8267c3acacb04e8a077235f676187393e295443fc16ff46ddbe5f6476879c8cb  pcre2_10.42-1.diff.gz
c33b418e3b936ee3153de2c61cc638e7e4fe3156022a5c77d0711bcbb9d64f1f  pcre2_10.42.orig.tar.gz
"

# A private apt configuration with the source indexes only, so the machine's own stays as it is.
apt_options=(
    -o "Dir::Etc::SourceList=$root/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$root/apt/lists" -o "Dir::Cache=$root/apt/cache" -o Debug::NoDropPrivs=true
    -o APT::Sandbox::User=root
)
fetch_sources() {
    mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial" "$root/downloads"
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    cat >"$root/apt/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
EOF
    local wanted=()
    for p in "${!versions[@]}"; do
        wanted+=("$p=${versions[$p]}")
    done
    apt-get "${apt_options[@]}" update -q
    (cd "$root/downloads" && apt-get "${apt_options[@]}" source --download-only "${wanted[@]}")
}

verify_sources() {
    (cd "$root/downloads" && sha256sum --check --quiet <<<"${hashes#$'\n'}")
}

# Unpacks a package's source with its Debian patches into src/<package>, and prints that folder.
unpack() {
    local package=$1 dsc
    dsc=$(cd "$root/downloads" && ls "${package}_${versions[$package]#*:}.dsc")
    rm -rf "$root/src/$package"
    mkdir -p "$root/src"
    dpkg-source --no-check -x "$root/downloads/$dsc" "$root/src/$package" >/dev/null
    echo "$root/src/$package"
}

# Configures, builds and installs one package with emscripten's CMake wrapper, once per pinned version.
build() {
    local package=$1
    shift
    # The stamp names the version and the options, so that changing either builds the package again.
    local stamp
    stamp="$prefix/.built-$package-${versions[$package]}-$(echo "$*" | sha256sum | cut -c1-12)"
    [ -e "$stamp" ] && return
    echo "== building $package ${versions[$package]}"
    local source
    source=$(unpack "$package")
    rm -rf "$root/build/$package"
    mkdir -p "$root/build"
    emcmake cmake -S "$source" -B "$root/build/$package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$root/build/$package.log" 2>&1 ||
        { tail -40 "$root/build/$package.log"; exit 1; }
    cmake --build "$root/build/$package" -j "$jobs" >>"$root/build/$package.log" 2>&1 ||
        { tail -40 "$root/build/$package.log"; exit 1; }
    cmake --install "$root/build/$package" >>"$root/build/$package.log" 2>&1
    touch "$stamp"
}

if ! verify_sources 2>/dev/null; then
    fetch_sources
    verify_sources || { echo "error: a source package does not have its pinned hash" >&2; exit 1; }
fi
mkdir -p "$prefix"

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
# The sprites are SVG (nanosvg, built in); other formats would need libraries of their own.
build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_PNG=OFF
build libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF
build pcre2 -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_SUPPORT_JIT=OFF

# The JSON library is headers only: the system's copy serves, from a folder of its own so that no other
# system header is reachable from the web build.
if [ ! -e "$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
fi
# Boost is headers only too; the build uses its random distributions alone.
[ -e "$prefix/include/boost" ] || ln -s /usr/include/boost "$prefix/include/boost"
echo "web libraries ready in $prefix"
