#include "server/Schema.hpp"

namespace zeroin::server {

namespace {

constexpr std::string_view SqliteFirstSchema = R"sql(
CREATE TABLE accounts(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    email TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    display_name TEXT NOT NULL,
    city TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL);
CREATE TABLE sessions(
    token_hash TEXT PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL);
CREATE INDEX sessions_player ON sessions(player_id);
CREATE TABLE player_data(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    player_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    key TEXT NOT NULL,
    data TEXT NOT NULL,
    saved_at INTEGER NOT NULL);
CREATE INDEX player_data_key ON player_data(player_id, key, id);
CREATE TABLE scores(
    board TEXT NOT NULL,
    player_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    score INTEGER NOT NULL,
    reached_at INTEGER NOT NULL,
    version INTEGER NOT NULL,
    PRIMARY KEY(board, player_id));
CREATE INDEX scores_version ON scores(board, version);
CREATE INDEX scores_order ON scores(board, score DESC, reached_at, player_id);
CREATE TABLE score_removals(
    version INTEGER NOT NULL,
    board TEXT NOT NULL,
    player_id INTEGER NOT NULL);
CREATE INDEX score_removals_version ON score_removals(board, version);
CREATE TABLE counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT INTO counters(name, value) VALUES('score_version', 0);
)sql";

constexpr std::string_view SqliteSignInChecks = R"sql(
CREATE TABLE sign_in_checks(
    attempt INTEGER NOT NULL,
    subject TEXT NOT NULL,
    at INTEGER NOT NULL,
    failed INTEGER NOT NULL DEFAULT 0);
CREATE INDEX sign_in_checks_subject ON sign_in_checks(subject, at);
CREATE INDEX sign_in_checks_attempt ON sign_in_checks(attempt);
CREATE TABLE sign_in_locks(subject TEXT PRIMARY KEY, locked_until INTEGER NOT NULL);
CREATE INDEX sessions_expiry ON sessions(expires_at);
)sql";

// Revocations let every process drop ended sessions from its cache; the ranks live in memory,
// so no index orders the scores.
constexpr std::string_view SqliteSessionRevocations = R"sql(
CREATE TABLE session_revocations(
    at INTEGER NOT NULL,
    token_hash TEXT,
    player_id INTEGER);
CREATE INDEX session_revocations_at ON session_revocations(at);
DROP INDEX scores_order;
)sql";

constexpr std::string_view PostgresFirstSchema = R"sql(
CREATE TABLE accounts(
    id BIGSERIAL PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    display_name TEXT NOT NULL,
    city TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL);
CREATE TABLE sessions(
    token_hash TEXT PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires_at BIGINT NOT NULL);
CREATE INDEX sessions_player ON sessions(player_id);
CREATE TABLE player_data(
    id BIGSERIAL PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    key TEXT NOT NULL,
    data TEXT NOT NULL,
    saved_at BIGINT NOT NULL);
CREATE INDEX player_data_key ON player_data(player_id, key, id);
CREATE TABLE scores(
    board TEXT NOT NULL,
    player_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    score BIGINT NOT NULL,
    reached_at BIGINT NOT NULL,
    version BIGINT NOT NULL,
    PRIMARY KEY(board, player_id));
CREATE INDEX scores_version ON scores(board, version);
CREATE INDEX scores_order ON scores(board, score DESC, reached_at, player_id);
CREATE TABLE score_removals(
    version BIGINT NOT NULL,
    board TEXT NOT NULL,
    player_id BIGINT NOT NULL);
CREATE INDEX score_removals_version ON score_removals(board, version);
CREATE SEQUENCE score_version;
)sql";

constexpr std::string_view PostgresSignInChecks = R"sql(
CREATE TABLE sign_in_checks(
    attempt BIGINT NOT NULL,
    subject TEXT NOT NULL,
    at BIGINT NOT NULL,
    failed BIGINT NOT NULL DEFAULT 0);
CREATE INDEX sign_in_checks_subject ON sign_in_checks(subject, at);
CREATE INDEX sign_in_checks_attempt ON sign_in_checks(attempt);
CREATE TABLE sign_in_locks(subject TEXT PRIMARY KEY, locked_until BIGINT NOT NULL);
CREATE INDEX sessions_expiry ON sessions(expires_at);
)sql";

constexpr std::string_view PostgresSessionRevocations = R"sql(
CREATE TABLE session_revocations(
    at BIGINT NOT NULL,
    token_hash TEXT,
    player_id BIGINT);
CREATE INDEX session_revocations_at ON session_revocations(at);
DROP INDEX scores_order;
)sql";

// Each row's writing transaction: catch-ups read from a snapshot's xmin, so that writers of
// different players need no lock between them.
constexpr std::string_view PostgresScoreWriters = R"sql(
ALTER TABLE scores ADD COLUMN writer xid8 NOT NULL DEFAULT pg_current_xact_id();
ALTER TABLE score_removals ADD COLUMN writer xid8 NOT NULL DEFAULT pg_current_xact_id();
CREATE INDEX scores_writer ON scores(board, writer);
CREATE INDEX score_removals_writer ON score_removals(board, writer);
DROP INDEX scores_version;
DROP INDEX score_removals_version;
)sql";

// Each best keeps the record of the play that reached it (none for scores taken without one); a
// removal tells one removed row (the player may come back) from a deleted account. The rows already
// there keep their board's short code, the name of its all-time period.
constexpr std::string_view SqliteKeptPlays = R"sql(
ALTER TABLE scores ADD COLUMN play TEXT;
ALTER TABLE score_removals ADD COLUMN row_only INTEGER NOT NULL DEFAULT 0;
)sql";

constexpr std::string_view PostgresKeptPlays = R"sql(
ALTER TABLE scores ADD COLUMN play TEXT;
ALTER TABLE score_removals ADD COLUMN row_only BOOLEAN NOT NULL DEFAULT FALSE;
)sql";

// Plays' tickets (by the hash of their text, as sessions are kept), the daily challenge's seed of each
// day, and which players already took their ranked daily attempt of a day.
constexpr std::string_view SqlitePlayTickets = R"sql(
CREATE TABLE play_tickets(
    ticket_hash TEXT PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    mode TEXT NOT NULL,
    seed INTEGER NOT NULL,
    day TEXT NOT NULL DEFAULT '',
    ranked INTEGER NOT NULL DEFAULT 0,
    expires_at INTEGER NOT NULL,
    spent INTEGER NOT NULL DEFAULT 0);
CREATE INDEX play_tickets_expiry ON play_tickets(expires_at);
CREATE TABLE daily_seeds(day TEXT PRIMARY KEY, seed INTEGER NOT NULL);
CREATE TABLE daily_attempts(
    day TEXT NOT NULL,
    player_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    first_ticket_expires_at INTEGER NOT NULL,
    PRIMARY KEY(day, player_id));
CREATE INDEX daily_attempts_claimed ON daily_attempts(first_ticket_expires_at);
)sql";

constexpr std::string_view PostgresPlayTickets = R"sql(
CREATE TABLE play_tickets(
    ticket_hash TEXT PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    mode TEXT NOT NULL,
    seed BIGINT NOT NULL,
    day TEXT NOT NULL DEFAULT '',
    ranked BOOLEAN NOT NULL DEFAULT FALSE,
    expires_at BIGINT NOT NULL,
    spent BOOLEAN NOT NULL DEFAULT FALSE);
CREATE INDEX play_tickets_expiry ON play_tickets(expires_at);
CREATE INDEX play_tickets_player ON play_tickets(player_id);
CREATE TABLE daily_seeds(day TEXT PRIMARY KEY, seed BIGINT NOT NULL);
CREATE TABLE daily_attempts(
    day TEXT NOT NULL,
    player_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    first_ticket_expires_at BIGINT NOT NULL,
    PRIMARY KEY(day, player_id));
CREATE INDEX daily_attempts_claimed ON daily_attempts(first_ticket_expires_at);
CREATE INDEX daily_attempts_player ON daily_attempts(player_id);
)sql";

// A submission's record is kept once, in plays, and referenced by the row of each period it improved:
// a new best of the three periods writes its record once, not three times. The records already kept
// move there, one for each row.
constexpr std::string_view SqlitePlaysOnce = R"sql(
CREATE TABLE plays(
    id INTEGER PRIMARY KEY,
    play TEXT NOT NULL);
ALTER TABLE scores ADD COLUMN play_id INTEGER;
INSERT INTO plays(id, play) SELECT rowid, play FROM scores WHERE play IS NOT NULL;
UPDATE scores SET play_id = rowid WHERE play IS NOT NULL;
ALTER TABLE scores DROP COLUMN play;
CREATE INDEX scores_play ON scores(play_id) WHERE play_id IS NOT NULL;
)sql";

constexpr std::string_view PostgresPlaysOnce = R"sql(
CREATE TABLE plays(
    id BIGSERIAL PRIMARY KEY,
    play TEXT NOT NULL);
ALTER TABLE scores ADD COLUMN play_id BIGINT;
UPDATE scores SET play_id = nextval('plays_id_seq') WHERE play IS NOT NULL;
INSERT INTO plays(id, play) SELECT play_id, play FROM scores WHERE play_id IS NOT NULL;
ALTER TABLE scores DROP COLUMN play;
CREATE INDEX scores_play ON scores(play_id) WHERE play_id IS NOT NULL;
)sql";

} // namespace

const std::vector<std::string_view>& SqliteMigrations() {
    static const std::vector<std::string_view> migrations = {SqliteFirstSchema,        SqliteSignInChecks,
                                                             SqliteSessionRevocations, SqliteKeptPlays,
                                                             SqlitePlayTickets,        SqlitePlaysOnce};
    return migrations;
}

const std::vector<std::string_view>& PostgresMigrations() {
    static const std::vector<std::string_view> migrations = {
        PostgresFirstSchema, PostgresSignInChecks, PostgresSessionRevocations, PostgresScoreWriters,
        PostgresKeptPlays,   PostgresPlayTickets,  PostgresPlaysOnce};
    return migrations;
}

} // namespace zeroin::server
