# Sourced by the scripts that start and stop the tests' throw-away servers (PostgreSQL, Redis). Each
# records its instance's private folder in STATE_DIR/dir.

# Makes the instance's folder under /tmp (named PREFIX.XXXXXX), records it, and prints it.
new_instance_dir() { # state-dir prefix
    mkdir -p "$1"
    local dir
    dir=$(mktemp -d "/tmp/$2.XXXXXX")
    chmod 700 "$dir"
    echo "$dir" >"$1/dir"
    echo "$dir"
}

# Stops the recorded instance: SIGNAL to the process whose id heads PID_FILE (in the instance's
# folder), up to 30 s for it to end, then the folder and the named state files go.
stop_instance() { # state-dir signal pid-file state-file...
    local state=$1 signal=$2 pid_file=$3 dir pid
    shift 3
    dir=$(cat "$state/dir" 2>/dev/null || true)
    if [ -n "$dir" ] && [ -f "$dir/$pid_file" ]; then
        pid=$(head -n 1 "$dir/$pid_file")
        kill "-$signal" "$pid" 2>/dev/null || true
        for _ in $(seq 1 300); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    if [ -n "$dir" ]; then
        rm -rf "$dir"
    fi
    for file in "$@" dir; do
        rm -f "$state/$file"
    done
}
