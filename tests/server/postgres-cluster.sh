#!/usr/bin/env bash
# Starts or stops the throw-away PostgreSQL cluster that the server tests share.
#   postgres-cluster.sh start STATE_DIR   -> writes STATE_DIR/url (a connection URI on loopback)
#   postgres-cluster.sh stop STATE_DIR
set -euo pipefail
. "$(dirname "$0")/throwaway-instance.sh"
action=$1
state=$2
bin=/usr/lib/postgresql/15/bin

# initdb refuses to run as root, so root runs the cluster as the postgres account.
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    as_owner=(runuser -u postgres --)
fi

case "$action" in
start)
    # One at a time per state folder: ctest --repeat runs the start again without the stop.
    "$0" stop "$state"
    dir=$(new_instance_dir "$state" zeroin-pg)
    : >"$state/url"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir"
    fi
    "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U zeroin -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    # A port that is free now may be taken by the time the server binds it, so a few tries.
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        port=$((20000 + RANDOM % 30000))
        if "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
            -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300" >/dev/null; then
            echo "postgresql://zeroin@127.0.0.1:$port/postgres" >"$state/url"
            echo "PostgreSQL test cluster on 127.0.0.1:$port in $dir"
            exit 0
        fi
    done
    cat "$dir/server.log" >&2
    exit 1
    ;;
stop)
    stop_instance "$state" INT data/postmaster.pid url
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
