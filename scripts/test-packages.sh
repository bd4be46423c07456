#!/usr/bin/env bash
# Builds the Debian packages as they ship (scripts/package.sh), checks them (lintian without errors or
# warnings, hardened and stripped binaries, no path of the builder's inside), installs them on this
# machine with dpkg -i, runs the installed programs (the game offscreen for a few frames, the server on
# loopback as an unprivileged user without capabilities, as its unit runs it), then purges them.
# Installing needs root; without it the packages are built and checked but not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

echo "== packages"
scripts/package.sh >/dev/null
desktop-file-validate packaging/org.zeroin.ZeroIn.desktop
appstreamcli validate --no-net --strict packaging/org.zeroin.ZeroIn.metainfo.xml

work=$(mktemp -d /tmp/zeroin-packages.XXXXXX)
game_pid=
server_pid=
installed=0
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill -KILL "$server_pid" 2>/dev/null || true
    if [ "$installed" = 1 ]; then
        dpkg --purge zeroin zeroin-server >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
[ -n "${KEEP:-}" ] && trap - EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

game_deb=$(ls build/package/zeroin_*.deb)
server_deb=$(ls build/package/zeroin-server_*.deb)
# Every tag of severity error or warning fails; the informational ones are advice.
if ! lint=$(lintian --tag-display-limit 0 --fail-on error,warning build/package/*.deb build/package/*.ddeb 2>&1); then
    grep -v 'running with root privileges' <<<"$lint" >&2
    fail "lintian finds errors or warnings (above)"
fi
# Debian's hardening: full RELRO (BIND_NOW), stack protector, fortified calls; and the builder's paths
# nowhere, in the stripped programs or their debug symbols.
for deb in "$game_deb" "$server_deb" build/package/*.ddeb; do
    dpkg-deb -x "$deb" "$work/contents"
done
for program in "$work/contents/usr/games/zeroin" "$work/contents/usr/bin/zeroin-server"; do
    name=$(basename "$program")
    readelf -d "$program" | grep -q 'BIND_NOW' || fail "$name is not linked with -z now"
    readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "$name has no RELRO segment"
    symbols=$(readelf -W --dyn-syms "$program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name is built without the stack protector"
    grep -Eq '__[a-z]+_chk@' <<<"$symbols" || fail "$name is built without FORTIFY"
    [ -z "$(readelf -S "$program" | grep -E '\.debug_|\.symtab')" ] || fail "$name is not stripped"
done
if grep -rlaF "$root" "$work/contents" >&2; then
    fail "the packaged files above name the build's folder $root"
fi
game_files=$(dpkg-deb -c "$game_deb")
grep -q ' ./usr/games/zeroin$' <<<"$game_files" || fail "the game is not in /usr/games"
grep -q ' ./usr/share/applications/org.zeroin.ZeroIn.desktop$' <<<"$game_files" || fail "no desktop file"
grep -q ' ./usr/share/icons/hicolor/256x256/apps/org.zeroin.ZeroIn.png$' <<<"$game_files" || fail "no icon"
grep -q 'libsdl2-2.0-0' <<<"$(dpkg-deb -f "$game_deb" Depends)" || fail "the game package does not depend on SDL"
grep -q 'libsqlite3-0' <<<"$(dpkg-deb -f "$server_deb" Depends)" || fail "the server package does not depend on SQLite"

if [ "$(id -u)" -ne 0 ]; then
    echo "Packages built and checked; installing them needs root, so that part is skipped."
    exit 0
fi
if dpkg-query -W -f='${Status}' zeroin 2>/dev/null | grep -q 'install ok installed'; then
    fail "a zeroin package is installed already: this test would replace and then purge it"
fi
installed=1
# Another apt or dpkg on the machine holds its lock for a while: wait for it rather than fail.
for attempt in 1 2 3 4 5 6; do
    if dpkg -i "$game_deb" "$server_deb" >"$work/dpkg.log" 2>&1; then
        break
    fi
    grep -q 'lock' "$work/dpkg.log" && [ "$attempt" -lt 6 ] || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
    sleep 5
done

version=$(sed -n 's/^project(zeroin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Root's PATH has no /usr/games: the game is named by its place.
zeroin=/usr/games/zeroin
[ "$($zeroin --version)" = "zeroin $version" ] || fail "zeroin --version says $($zeroin --version)"
[ "$(zeroin-server --version)" = "zeroin-server $version" ] || fail "zeroin-server --version"
$zeroin --help | grep -qF '(now /usr/share/zeroin)' || fail "the installed game does not read /usr/share/zeroin"
man -w zeroin >/dev/null && man -w zeroin-server >/dev/null || fail "the manual pages are not installed"
tests/server/verify-systemd-unit.sh /usr/lib/systemd/system/zeroin-server.service /usr/bin/zeroin-server

# The installed game, away from the checkout, for a few frames: it loads, then SIGTERM saves and ends it.
# The software renderer, as in the screen tests: the graphics driver's own leaks are not the game's.
export LSAN_OPTIONS="suppressions=$root/tests/frontend/lsan.supp"
# Settings from an earlier run, so that the game says when it has loaded them.
mkdir -p "$work/home/zeroin"
echo '{"IsAudioOn": true}' >"$work/home/zeroin/SettingsData.json"
(cd "$work" && exec env -u ZEROIN_ASSETS_DIR XDG_DATA_HOME="$work/home" XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=offscreen \
    SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 $zeroin >"$work/game.log" 2>&1) &
game_pid=$!
loaded=0
for _ in $(seq 600); do
    grep -q 'Setting loaded successfully' "$work/game.log" && loaded=1 && break
    kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log" >&2; fail "the installed game ended early"; }
    sleep 0.1
done
[ "$loaded" = 1 ] || { cat "$work/game.log" >&2; fail "the installed game did not load its settings"; }
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || { cat "$work/game.log" >&2; fail "the installed game ended with status $status"; }
[ -s "$work/home/zeroin/GameData.json" ] || { cat "$work/game.log" >&2; fail "the installed game saved nothing"; }
[ -s "$work/config/zeroin/window.json" ] || fail "the installed game did not keep its window's placement"

# The installed server with the package's settings, on a free loopback port, answering /ready: as the
# unit runs it, a user of its own without any capability or the means to gain one, in a state folder of
# its own with umask 077. (The unit's system call filter and namespaces need systemd to run it.)
state="$work/state"
mkdir -p "$state"
chown nobody:nogroup "$state"
chmod 0755 "$work"
unprivileged=(setpriv --reuid=nobody --regid=nogroup --clear-groups --no-new-privs --bounding-set=-all
              --inh-caps=-all)
for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 30000))
    (cd "$state" && umask 0077 && exec "${unprivileged[@]}" zeroin-server --config /etc/zeroin/zeroin.json \
        --port "$port" --database "sqlite:$state/zeroin.db" >"$work/server.log" 2>&1) &
    server_pid=$!
    for _ in $(seq 300); do
        curl -sf "http://127.0.0.1:$port/ready" >/dev/null && break 2
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
done
[ -n "$server_pid" ] || { cat "$work/server.log" >&2; fail "the installed server never answered"; }
kill -TERM "$server_pid"
status=0
wait "$server_pid" || status=$?
server_pid=
[ "$status" -eq 0 ] || { cat "$work/server.log" >&2; fail "the installed server ended with status $status"; }
echo "Packages install, and the installed game and server run."
