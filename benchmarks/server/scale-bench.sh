#!/usr/bin/env bash
# 1, 2 and 4 zeroin-server processes on one PostgreSQL and one Redis (the leaderboards), behind nginx
# (upstream with least_conn), all pinned to the same cores, wrk on others: requests/s per request kind
# and per process count, and each count's ratio to one process.
#   benchmarks/server/scale-bench.sh [BUILD_DIR=build/release] [PLAYERS=100000]
# Environment (defaults): SECONDS_PER_RUN (5), SERVER_CORES (0-3), LOAD_CORES (4-7), CONNECTIONS (64),
# PROCESSES ("1 2 4"), READERS (10000 signed-in readers and as many writers), PIN_APART (1: process i of N
# gets the i-th N-th of the server cores, and so its thread defaults from those, instead of all of them).
# Needs a release build, wrk, nginx, redis-server and psql (scripts/install-deps.sh --benchmarks).
# PostgreSQL runs as a fresh cluster with its default durability (fsync on). Nothing here runs in CI.
set -euo pipefail
build=${1:-build/release}
players=${2:-100000}
seconds=${SECONDS_PER_RUN:-5}
server_cores=${SERVER_CORES:-0-3}
load_cores=${LOAD_CORES:-4-7}
connections=${CONNECTIONS:-64}
processes=${PROCESSES:-1 2 4}
readers=${READERS:-10000}
server_bin=$(realpath "$build/server/zeroin-server")
pg_bin=/usr/lib/postgresql/15/bin
board=LEADERBOARD_CLASSIC

work=$(mktemp -d /tmp/zeroin-scale.XXXXXX)
chmod 755 "$work"
server_pids=()
nginx_pid=""
redis_pid=""
pg_started=""
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    as_owner=(runuser -u postgres --)
fi
stop_servers() {
    for pid in "${server_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${server_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    server_pids=()
}
stop_nginx() {
    if [ -n "$nginx_pid" ]; then
        kill -QUIT "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
        nginx_pid=""
    fi
}
cleanup() {
    stop_servers
    stop_nginx
    [ -n "$redis_pid" ] && kill -TERM "$redis_pid" 2>/dev/null || true
    [ -n "$pg_started" ] && "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# free_port, seed_postgres and lua.
source "$(dirname "$0")/bench-common.sh"

# The cores process i of n runs on: all the server cores, or with PIN_APART its own slice of them.
cores_of() { # i n
    if [ "${PIN_APART:-0}" != 1 ]; then
        echo "$server_cores"
        return
    fi
    python3 -c 'import sys
cores = []
for part in sys.argv[1].split(","):
    low, _, high = part.partition("-")
    cores += range(int(low), int(high or low) + 1)
i, n = int(sys.argv[2]), int(sys.argv[3])
share = max(1, len(cores) // n)
print(",".join(map(str, cores[(i - 1) * share % len(cores):][:share])))' "$server_cores" "$1" "$2"
}

start_servers() { # count; each with the thread defaults its cores give
    for i in $(seq 1 "$1"); do
        rm -f "$work/port$i"
        taskset -c "$(cores_of "$i" "$1")" "$server_bin" --port 0 --port-file "$work/port$i" --database "$database" \
            --redis "127.0.0.1:$redis_port" --quiet 2>>"$work/server$i.log" &
        server_pids+=($!)
    done
    for i in $(seq 1 "$1"); do
        # Long enough for the board replayed into Redis at start.
        for _ in $(seq 1 3000); do [ -s "$work/port$i" ] && break; sleep 0.1; done
        [ -s "$work/port$i" ] || { cat "$work/server$i.log" >&2; exit 1; }
    done
}

start_nginx() { # count of servers behind it
    local upstreams=""
    for i in $(seq 1 "$1"); do upstreams+="server 127.0.0.1:$(cat "$work/port$i");"; done
    mkdir -p "$work/nginx"
    cat >"$work/nginx/nginx.conf" <<NGINX
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_requests 1000000;
    upstream zeroin { least_conn; $upstreams keepalive 256; }
    server {
        listen 127.0.0.1:$nginx_port;
        location / {
            proxy_pass http://zeroin;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
        }
    }
}
NGINX
    taskset -c "$server_cores" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
    nginx_pid=$!
    for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$nginx_port/ready" >/dev/null && break; sleep 0.1; done
}

# A fresh cluster and the boards' Redis, on the server cores.
mkdir -p "$work/pg"
[ "$(id -u)" -eq 0 ] && chown postgres: "$work/pg"
"${as_owner[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U zeroin -A trust -E UTF8 >"$work/initdb.log" 2>&1
pg_port=$(free_port)
taskset -c "$server_cores" "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" \
    -w -t 120 start -o "-p $pg_port -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=400 \
    -c shared_buffers=1GB" >/dev/null
pg_started=1
database="postgresql://zeroin@127.0.0.1:$pg_port/postgres"
redis_port=$(free_port)
taskset -c "$server_cores" redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no \
    --daemonize no >"$work/redis.log" 2>&1 &
redis_pid=$!
for _ in $(seq 1 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done

# The schema from the server itself, then the board in bulk. Players 1..READERS read, the next READERS write.
start_servers 1
stop_servers
redis-cli -p "$redis_port" flushall >/dev/null
sessions=$((2 * readers))
seed_postgres "$database" "$players" "$sessions"
nginx_port=$(free_port)

write_scripts() { # run: each run's new bests rise above the previous run's
    lua top 1 /v1/leaderboard/top "'{\"leaderboardShortCode\":\"$board\",\"entryCount\":20}'"
    lua rank 1 /v1/leaderboard/player "'{\"leaderboards\":[\"$board\"]}'"
    lua best $((readers + 1)) /v1/event \
        "'{\"eventKey\":\"SUBMITSCORELEADERBOARD_CLASSIC\",\"attributes\":{\"SCORE\":' .. ($1 * 1000000000 + n * 16 + tid) .. '}}'"
    lua save $((readers + 1)) /v1/event \
        "'{\"eventKey\":\"SAVEJSONDATA_PLAYER\",\"attributes\":{\"KEY\":\"GameData\",\"DATA\":{\"GameData\":{\"HiScore\":' .. n .. '}}}}'"
}

measure() { # script; prints requests/s
    taskset -c "$load_cores" wrk -t4 -c"$connections" -d"${seconds}s" -s "$work/$1.lua" \
        "http://127.0.0.1:$nginx_port/" >"$work/out"
    if grep -q "Non-2xx" "$work/out"; then
        echo "non-2xx replies in $1:" >&2
        cat "$work/out" >&2
    fi
    awk '/Requests\/sec/ {printf "%.0f\n", $2}' "$work/out"
}

kinds=(top rank best save)
declare -A labels=([top]="top-20" [rank]="own rank" [best]="score, a new best" [save]="save")
declare -A figures
run=0
for count in $processes; do
    run=$((run + 1))
    write_scripts "$run"
    start_servers "$count"
    start_nginx "$count"
    for kind in "${kinds[@]}"; do
        figures[$kind,$count]=$(measure "$kind")
    done
    stop_nginx
    stop_servers
done

first=${processes%% *}
echo "zeroin-server behind nginx (least_conn), PostgreSQL + Redis boards, $players players, server cores"
echo "$server_cores$([ "${PIN_APART:-0}" = 1 ] && echo ' (split between the processes)'), load cores $load_cores, $connections connections, ${seconds} s per run"
echo
header="| Request |"
rule="|---|"
for count in $processes; do header+=" $count process(es) |"; rule+="---|"; done
for count in $processes; do [ "$count" = "$first" ] || { header+=" $count ÷ $first |"; rule+="---|"; }; done
echo "$header"
echo "$rule"
for kind in "${kinds[@]}"; do
    line="| ${labels[$kind]} |"
    for count in $processes; do line+=" ${figures[$kind,$count]} |"; done
    for count in $processes; do
        [ "$count" = "$first" ] && continue
        line+=" $(awk -v a="${figures[$kind,$count]}" -v b="${figures[$kind,$first]}" 'BEGIN {printf "%.2f", a / b}') |"
    done
    echo "$line"
done
