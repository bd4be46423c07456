#!/bin/sh
# zeroin_idle_connections against a real server whose per-client cap is below the connections asked
# for: the tool must say which connection failed and exit 1, not abort; under the cap it succeeds.
#   idle-connections-test.sh ZEROIN_SERVER ZEROIN_IDLE_CONNECTIONS
set -eu
server=$1
tool=$2
dir=$(mktemp -d /tmp/zeroin-idle.XXXXXX)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
"$server" --port=0 --port-file="$dir/port" --database="sqlite:$dir/z.db" --max-client-connections=5 --quiet \
    >"$dir/server.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    [ -s "$dir/port" ] && break
    sleep 0.1
done
port=$(cat "$dir/port")

status=0
"$tool" "$port" 10 2 >"$dir/over.out" 2>"$dir/over.err" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "idle connection 6 of 10: .* failed: " "$dir/over.err"; then
    echo "over the cap: status $status, expected 1 and the failed connection named" >&2
    cat "$dir/over.err" >&2
    exit 1
fi
"$tool" "$port" 3 2 >"$dir/under.out"
grep -q "held connections still answered afterwards: 3 of 3" "$dir/under.out"
