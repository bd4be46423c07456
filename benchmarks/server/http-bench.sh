#!/usr/bin/env bash
# Load figures for zeroin-server with wrk on loopback, beside nginx serving a small static JSON file.
#   benchmarks/server/http-bench.sh [BUILD_DIR=build/release] [SECONDS=5]
# Needs a release build (cmake --preset release && cmake --build --preset release), wrk and nginx.
set -euo pipefail
build=${1:-build/release}
seconds=${2:-5}
server_bin=$build/server/zeroin-server
idle_bin=$build/benchmarks/server/zeroin_idle_connections
work=$(mktemp -d)
server_pid=""
nginx_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$server_bin" --port 0 --port-file "$work/port" --database "sqlite:$work/bench.db" --quiet \
    --auth-rate 100000 --auth-burst 100000 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
base=http://127.0.0.1:$port

# A board of players to rank against, and the signed-in player the load runs as.
for i in $(seq 1 200); do
    token=$(curl -s -X POST "$base/v1/register" \
        -d "{\"userName\":\"p$i@example.com\",\"password\":\"bench password\",\"displayName\":\"P$i\"}" |
        sed 's/.*"authToken":"\([^"]*\)".*/\1/')
    curl -s -X POST "$base/v1/event" -H "Authorization: Bearer $token" \
        -d "{\"eventKey\":\"SUBMITSCORELEADERBOARD_CLASSIC\",\"attributes\":{\"SCORE\":$((RANDOM % 1000))}}" >/dev/null
done
curl -s -X POST "$base/v1/event" -H "Authorization: Bearer $token" \
    -d '{"eventKey":"SAVEJSONDATA_PLAYER","attributes":{"KEY":"GameData","DATA":{"GameData":{"HiScore":1}}}}' >/dev/null

lua() { # name method path body
    cat >"$work/$1.lua" <<LUA
wrk.method = "$2"
wrk.path = "$3"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $token"
wrk.body = '$4'
LUA
}
lua top POST /v1/leaderboard/top '{"leaderboardShortCode":"LEADERBOARD_CLASSIC","entryCount":20}'
lua player POST /v1/leaderboard/player '{"leaderboards":["LEADERBOARD_CLASSIC","LEADERBOARD_SURVIVAL"]}'
lua save POST /v1/event '{"eventKey":"SAVEJSONDATA_PLAYER","attributes":{"KEY":"GameData","DATA":{"GameData":{"HiScore":25,"TotalScore":310,"Boosters":[1,0,2]}}}}'
lua load POST /v1/event '{"eventKey":"LOADJSONDATA_PLAYER","attributes":{"KEY":"GameData"}}'
cat >"$work/score.lua" <<LUA
local n = 0
request = function()
    n = n + 1
    local body = '{"eventKey":"SUBMITSCORELEADERBOARD_CLASSIC","attributes":{"SCORE":' .. n .. '}}'
    return wrk.format("POST", "/v1/event", {["Content-Type"] = "application/json",
        ["Authorization"] = "Bearer $token"}, body)
end
LUA

mkdir -p "$work/nginx/html"
echo '{"status":"ok"}' >"$work/nginx/html/health.json"
cat >"$work/nginx/nginx.conf" <<NGINX
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_requests 1000000;
    server {
        listen 127.0.0.1:$((port + 1));
        root $work/nginx/html;
        location / { default_type application/json; }
    }
}
NGINX
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
sleep 0.5

run() { # label connections url [script]
    local threads=$(($2 < 4 ? $2 : 4))
    local args=(-t"$threads" -c"$2" -d"${seconds}s" --latency)
    [ -n "${4:-}" ] && args+=(-s "$work/$4.lua")
    wrk "${args[@]}" "$3" >"$work/out"
    local rps p50 p99
    rps=$(awk '/Requests\/sec/ {print $2}' "$work/out")
    p50=$(awk '$1 == "50%" {print $2}' "$work/out")
    p99=$(awk '$1 == "99%" {print $2}' "$work/out")
    printf '| %-22s | %3s | %10s | %8s | %8s |\n' "$1" "$2" "$rps" "$p50" "$p99"
}

echo "| Request                | Connections | Requests/s | p50 | p99 |"
echo "|---|---|---|---|---|"
for c in 2 16; do
    run "nginx static JSON" "$c" "http://127.0.0.1:$((port + 1))/health.json"
    run "health" "$c" "$base/health"
    run "score submission" "$c" "$base/v1/event" score
    run "top-20" "$c" "$base/v1/leaderboard/top" top
    run "player entry" "$c" "$base/v1/leaderboard/player" player
    run "save" "$c" "$base/v1/event" save
    run "load" "$c" "$base/v1/event" load
done
echo
"$idle_bin" "$port" 2000 500
