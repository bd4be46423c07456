# What the board benchmarks share (sourced by board-bench.sh and scale-bench.sh): a free loopback port,
# a board seeded in bulk on PostgreSQL, and wrk's load scripts. The caller sets $work, $readers, $board.

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Players 1..players with a score each on $board; sessions and a save for 1..sessions, whose tokens are
# "bench" and the player's number in 38 digits. In bulk: a million players through Argon2id would take a day.
seed_postgres() { # database-url players sessions
    psql -q -v ON_ERROR_STOP=1 "$1" >/dev/null <<SQL
SELECT setseed(0.5);
INSERT INTO accounts(id, email, password_hash, display_name, created_at)
    SELECT i, 'p' || i || '@bench.example', 'x', 'Player ' || i, 0 FROM generate_series(1, $2) i;
SELECT setval('accounts_id_seq', $2);
INSERT INTO scores(board, player_id, score, reached_at, version)
    SELECT '$board', i, 1 + (random() * 999998)::bigint, i, i FROM generate_series(1, $2) i;
SELECT setval('score_version', $2);
INSERT INTO sessions(token_hash, player_id, expires_at)
    SELECT encode(sha256(convert_to('bench' || lpad(i::text, 38, '0'), 'UTF8')), 'hex'), i, 4000000000000000
    FROM generate_series(1, $3) i;
INSERT INTO player_data(player_id, key, data, saved_at)
    SELECT i, 'GameData', '{"GameData":{"HiScore":1}}', 0 FROM generate_series(1, $3) i;
VACUUM ANALYZE;
SQL
}

# Load scripts: each wrk thread draws players of its own seed from the readers or the writers.
lua() { # name first-player path body-expression
    cat >"$work/$1.lua" <<LUA
local threads = 0
function setup(thread)
    threads = threads + 1
    thread:set("tid", threads)
end
function init(args)
    math.randomseed(tid * 7919)
    n = 0
end
request = function()
    n = n + 1
    local token = string.format("bench%038d", $2 + math.random(0, $readers - 1))
    return wrk.format("POST", "$3", {["Content-Type"] = "application/json",
        ["Authorization"] = "Bearer " .. token}, $4)
end
LUA
}
