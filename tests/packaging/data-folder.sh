#!/usr/bin/env bash
# Which authored data the game reads: the installed copy beside an installed program, the checkout's for
# the program in the build tree, and $ZEROIN_ASSETS_DIR over either.
#   data-folder.sh BUILD_DIR GAME_BINARY SOURCE_ASSETS
set -euo pipefail
build=$1
game=$2
source_assets=$3
prefix=$(mktemp -d "$build/install-test.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component game >/dev/null

failures=0
expect() {
    local what=$1 folder=$2
    shift 2
    local help
    help=$("$@" --help)
    if ! grep -qF "(now $folder)" <<<"$help"; then
        echo "FAIL: $what: expected $folder in:" >&2
        echo "$help" >&2
        failures=$((failures + 1))
    fi
}
expect "installed" "$prefix/share/zeroin" "$prefix/games/zeroin"
expect "installed, variable set" /srv/other env ZEROIN_ASSETS_DIR=/srv/other "$prefix/games/zeroin"
expect "build tree" "$source_assets" env -u ZEROIN_ASSETS_DIR "$game"
# The installed copy is complete: the game's start-up reads the scene and the data from it.
for file in scenes/Game.json data/SettingsData.json sounds/ButtonClick.wav sprites/ui/app-icon.svg; do
    [ -f "$prefix/share/zeroin/$file" ] || { echo "FAIL: $file is not installed" >&2; failures=$((failures + 1)); }
done
for file in LICENSE THIRD-PARTY-NOTICES.md; do
    [ -f "$prefix/share/doc/zeroin/$file" ] || { echo "FAIL: $file is not installed" >&2; failures=$((failures + 1)); }
done
exit $((failures > 0))
