#!/usr/bin/env bash
# zeroin-server under load on a large seeded board, beside nginx serving a static file and Redis answering
# ZREVRANK on a sorted set of the same size: server, database and anchors pinned to the same cores, the
# load generators to others, in one run. The load is spread over many players through the protocol.
#   benchmarks/server/board-bench.sh [BUILD_DIR=build/release] [sqlite|postgres] [PLAYERS=1000000]
# Environment (defaults): SECONDS_PER_RUN (5), REPEATS (3, the median is shown), SERVER_CORES (0,1),
# LOAD_CORES (2-5), CONNECTIONS ("16 64"), READERS (10000 signed-in readers and as many writers),
# SERVER_ARGS (extra flags for the server), REDIS_BOARDS (1: the leaderboards in a Redis of their own,
# started on the server cores before the server, `--redis`; PostgreSQL only).
# Needs a release build, wrk, nginx, redis-server, redis-benchmark and python3
# (scripts/install-deps.sh --benchmarks). PostgreSQL runs as a fresh cluster with its default
# durability (fsync on). Nothing here runs in CI.
set -euo pipefail
build=${1:-build/release}
kind=${2:-sqlite}
players=${3:-1000000}
seconds=${SECONDS_PER_RUN:-5}
repeats=${REPEATS:-3}
server_cores=${SERVER_CORES:-0,1}
load_cores=${LOAD_CORES:-2-5}
connections=${CONNECTIONS:-16 64}
readers=${READERS:-10000}
server_bin=$(realpath "$build/server/zeroin-server")
pg_bin=/usr/lib/postgresql/15/bin
board=LEADERBOARD_CLASSIC

work=$(mktemp -d /tmp/zeroin-bench.XXXXXX)
chmod 755 "$work"
server_pid=""
nginx_pid=""
redis_pid=""
boards_redis_pid=""
pg_started=""
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    as_owner=(runuser -u postgres --)
fi
cleanup() {
    [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null || true
    [ -n "$redis_pid" ] && kill -TERM "$redis_pid" 2>/dev/null || true
    [ -n "$boards_redis_pid" ] && kill -TERM "$boards_redis_pid" 2>/dev/null || true
    [ -n "$pg_started" ] && "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# free_port, seed_postgres and lua.
source "$(dirname "$0")/bench-common.sh"

start_server() { # database url
    rm -f "$work/port"
    taskset -c "$server_cores" "$server_bin" --port 0 --port-file "$work/port" --database "$1" --quiet \
        ${SERVER_ARGS:-} 2>>"$work/server.log" &
    server_pid=$!
    # Long enough for a million scores replayed into Redis at start.
    for _ in $(seq 1 3000); do [ -s "$work/port" ] && break; sleep 0.1; done
    [ -s "$work/port" ] || { cat "$work/server.log" >&2; exit 1; }
}

stop_server() {
    kill -TERM "$server_pid"
    wait "$server_pid" || true
    server_pid=""
}

# The database: SQLite in the work folder, or a fresh PostgreSQL cluster on the server's cores.
if [ "$kind" = postgres ]; then
    mkdir -p "$work/pg"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$work/pg"
    "${as_owner[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U zeroin -A trust -E UTF8 >"$work/initdb.log" 2>&1
    pg_port=$(free_port)
    taskset -c "$server_cores" "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" \
        -w -t 120 start -o "-p $pg_port -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=300 \
        -c shared_buffers=1GB" >/dev/null
    pg_started=1
    database="postgresql://zeroin@127.0.0.1:$pg_port/postgres"
else
    database="sqlite:$work/bench.db"
fi

# The leaderboards' own Redis (not the anchor, which starts after the server), on the server's cores.
if [ "${REDIS_BOARDS:-0}" = 1 ]; then
    [ "$kind" = postgres ] || { echo "REDIS_BOARDS needs postgres" >&2; exit 2; }
    boards_redis_port=$(free_port)
    taskset -c "$server_cores" redis-server --port "$boards_redis_port" --bind 127.0.0.1 --save '' \
        --appendonly no --daemonize no >"$work/boards-redis.log" 2>&1 &
    boards_redis_pid=$!
    for _ in $(seq 1 100); do redis-cli -p "$boards_redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done
    SERVER_ARGS="${SERVER_ARGS:-} --redis 127.0.0.1:$boards_redis_port"
fi

# The schema comes from the server itself; the board is then written in bulk, as registering a million
# players through Argon2id would take a day. Players 1..READERS read, the next READERS write.
start_server "$database"
stop_server
sessions=$((2 * readers))
if [ "$kind" = postgres ]; then
    seed_postgres "$database" "$players" "$sessions"
else
    python3 - "$work/bench.db" "$players" "$sessions" "$board" <<'PY'
import hashlib, random, sqlite3, sys
path, players, sessions, board = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
db = sqlite3.connect(path)
rng = random.Random(1)
db.executemany("INSERT INTO accounts(id, email, password_hash, display_name, created_at) VALUES(?, ?, 'x', ?, 0)",
               ((i, f"p{i}@bench.example", f"Player {i}") for i in range(1, players + 1)))
db.executemany("INSERT INTO scores(board, player_id, score, reached_at, version) VALUES(?, ?, ?, ?, ?)",
               ((board, i, rng.randrange(1, 1000000), i, i) for i in range(1, players + 1)))
db.execute("UPDATE counters SET value = ? WHERE name = 'score_version'", (players,))
def token(i): return "bench%038d" % i
db.executemany("INSERT INTO sessions(token_hash, player_id, expires_at) VALUES(?, ?, 4000000000000000)",
               ((hashlib.sha256(token(i).encode()).hexdigest(), i) for i in range(1, sessions + 1)))
db.executemany("INSERT INTO player_data(player_id, key, data, saved_at) VALUES(?, 'GameData', ?, 0)",
               ((i, '{"GameData":{"HiScore":1}}') for i in range(1, sessions + 1)))
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
PY
fi
start_server "$database"
port=$(cat "$work/port")
base=http://127.0.0.1:$port

# The anchors, on the same cores: nginx (2 workers) with a 16-byte JSON file, Redis with the same board.
nginx_port=$(free_port)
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
        listen 127.0.0.1:$nginx_port;
        root $work/nginx/html;
        location / { default_type application/json; }
    }
}
NGINX
taskset -c "$server_cores" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
redis_port=$(free_port)
taskset -c "$server_cores" redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no \
    --daemonize no >"$work/redis.log" 2>&1 &
redis_pid=$!
for _ in $(seq 1 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done
python3 - "$players" "$board" <<'PY' | redis-cli -p "$redis_port" --pipe >/dev/null
import random, sys
players, board = int(sys.argv[1]), sys.argv[2]
rng = random.Random(1)
out = sys.stdout
def command(*parts):
    out.write("*%d\r\n" % len(parts))
    for part in parts:
        out.write("$%d\r\n%s\r\n" % (len(part.encode()), part))
for start in range(0, players, 1000):
    members = []
    for i in range(start, min(start + 1000, players)):
        members += [str(rng.randrange(1, 1000000)), "m:%012d" % i]
    command("ZADD", board, *members)
PY
sleep 0.5

lua top 1 /v1/leaderboard/top "'{\"leaderboardShortCode\":\"$board\",\"entryCount\":20}'"
lua rank 1 /v1/leaderboard/player "'{\"leaderboards\":[\"$board\"]}'"
lua load 1 /v1/event "'{\"eventKey\":\"LOADJSONDATA_PLAYER\",\"attributes\":{\"KEY\":\"GameData\"}}'"
# Above every seeded score and rising, so nearly every submission is a new best.
lua best $((readers + 1)) /v1/event \
    "'{\"eventKey\":\"SUBMITSCORELEADERBOARD_CLASSIC\",\"attributes\":{\"SCORE\":' .. (2000000 + n * 16 + tid) .. '}}'"
lua notbest $((readers + 1)) /v1/event \
    "'{\"eventKey\":\"SUBMITSCORELEADERBOARD_CLASSIC\",\"attributes\":{\"SCORE\":0}}'"
lua save $((readers + 1)) /v1/event \
    "'{\"eventKey\":\"SAVEJSONDATA_PLAYER\",\"attributes\":{\"KEY\":\"GameData\",\"DATA\":{\"GameData\":{\"HiScore\":' .. n .. ',\"TotalScore\":310,\"Boosters\":[1,0,2]}}}}'"

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
to_ms() { awk '{v = $1; if (v ~ /us$/) {sub(/us/, "", v); v /= 1000} else if (v ~ /ms$/) {sub(/ms/, "", v)} else if (v ~ /s$/) {sub(/s/, "", v); v *= 1000} printf "%.2f\n", v}'; }

# One wrk run per repeat; prints "requests/s p99-ms" medians.
measure() { # connections url [script]
    local rps=() p99=()
    for _ in $(seq 1 "$repeats"); do
        local args=(-t4 -c"$1" -d"${seconds}s" --latency)
        [ -n "${3:-}" ] && args+=(-s "$work/$3.lua")
        taskset -c "$load_cores" wrk "${args[@]}" "$2" >"$work/out"
        if grep -q "Non-2xx" "$work/out"; then
            echo "non-2xx replies in $3:" >&2
            cat "$work/out" >&2
        fi
        rps+=("$(awk '/Requests\/sec/ {print $2}' "$work/out")")
        p99+=("$(awk '$1 == "99%" {print $2}' "$work/out" | to_ms)")
    done
    echo "$(printf '%s\n' "${rps[@]}" | median) $(printf '%s\n' "${p99[@]}" | median)"
}

redis_rank() { # connections
    local rps=()
    for _ in $(seq 1 "$repeats"); do
        rps+=("$(taskset -c "$load_cores" redis-benchmark -p "$redis_port" -c "$1" --threads 4 -n $((seconds * 60000)) \
            -r "$players" -q ZREVRANK "$board" "m:__rand_int__" | tr '\r' '\n' |
            awk '/requests per second/ {for (i = 1; i <= NF; i++) if ($(i + 1) == "requests") print $i}' | tail -n 1)")
    done
    printf '%s\n' "${rps[@]}" | median
}

echo "zeroin-server ($kind${boards_redis_pid:+ + Redis boards}, $players players, $readers readers and $readers writers), server cores $server_cores,"
echo "load cores $load_cores, ${seconds} s per run, median of $repeats"
echo
echo "| Request | c | Requests/s | p99 ms | ÷ anchor |"
echo "|---|---|---|---|---|"
for c in $connections; do
    read -r nginx_rps nginx_p99 <<<"$(measure "$c" "http://127.0.0.1:$nginx_port/health.json")"
    redis_rps=$(redis_rank "$c")
    printf '| nginx static JSON | %s | %s | %s | 1 |\n' "$c" "$nginx_rps" "$nginx_p99"
    printf '| Redis ZREVRANK | %s | %s | | 1 |\n' "$c" "$redis_rps"
    row() { # label anchor-rps url [script]
        local rps p99
        read -r rps p99 <<<"$(measure "$c" "$3" "${4:-}")"
        printf '| %s | %s | %s | %s | %s |\n' "$1" "$c" "$rps" "$p99" "$(awk -v a="$rps" -v b="$2" 'BEGIN {printf "%.2f", a / b}')"
    }
    row "health" "$nginx_rps" "$base/health"
    row "top-20" "$nginx_rps" "$base/v1/leaderboard/top" top
    row "own rank (÷ Redis)" "$redis_rps" "$base/v1/leaderboard/player" rank
    row "load" "$nginx_rps" "$base/v1/event" load
    row "score, not a new best" "$nginx_rps" "$base/v1/event" notbest
    row "score, a new best" "$nginx_rps" "$base/v1/event" best
    row "save" "$nginx_rps" "$base/v1/event" save
done
