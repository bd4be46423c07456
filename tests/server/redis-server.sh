#!/usr/bin/env bash
# Starts or stops the throw-away Redis that the server tests share (each test keeps its keys under a
# prefix of its own).
#   redis-server.sh start STATE_DIR   -> writes STATE_DIR/address (HOST:PORT on loopback)
#   redis-server.sh stop STATE_DIR
set -euo pipefail
. "$(dirname "$0")/throwaway-instance.sh"
action=$1
state=$2

case "$action" in
start)
    # One at a time per state folder: ctest --repeat runs the start again without the stop.
    "$0" stop "$state"
    dir=$(new_instance_dir "$state" zeroin-redis)
    : >"$state/address"
    # A port that is free now may be taken by the time Redis binds it, so a few tries. No persistence:
    # the tests' data lives as long as the tests.
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        port=$((20000 + RANDOM % 30000))
        rm -f "$dir/redis.pid"
        if redis-server --bind 127.0.0.1 --port "$port" --dir "$dir" --save "" --appendonly no \
            --daemonize yes --pidfile "$dir/redis.pid" --logfile "$dir/redis.log" \
            --maxclients 2000 >/dev/null; then
            for _ in $(seq 1 100); do
                if redis-cli -h 127.0.0.1 -p "$port" ping 2>/dev/null | grep -q PONG; then
                    echo "127.0.0.1:$port" >"$state/address"
                    echo "Redis for the tests on 127.0.0.1:$port in $dir"
                    exit 0
                fi
                [ -f "$dir/redis.pid" ] && kill -0 "$(cat "$dir/redis.pid")" 2>/dev/null || break
                sleep 0.05
            done
        fi
        if [ -f "$dir/redis.pid" ]; then
            kill "$(cat "$dir/redis.pid")" 2>/dev/null || true
        fi
    done
    cat "$dir/redis.log" >&2 || true
    exit 1
    ;;
stop)
    stop_instance "$state" TERM redis.pid address
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
