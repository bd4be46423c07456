#include "server/PostgresStorage.hpp"

#include "server/PostgresNotices.hpp"
#include "server/RankIndex.hpp"
#include "server/Schema.hpp"

#include <algorithm>
#include <chrono>
#include <libpq-fe.h>
#include <numeric>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace zeroin::server {

namespace {

// No lock orders the writers of different players: a catch-up reads the rows whose writing transaction
// (the `writer` column) was not yet finished when the previous catch-up's snapshot was taken, that is
// at or above that snapshot's xmin, and applies them over what it has. A transaction that stays open
// anywhere in the cluster holds xmin back, and the catch-ups then read more rows again, no wrong ones.
constexpr const char* MigrationLock = "SELECT pg_advisory_xact_lock(7265002)";
// Sent after a commit that changed a leaderboard, on its own: a NOTIFY inside
// the write transaction would take PostgreSQL's notification lock, which is held through the commit and
// serialises every committer that notifies.
constexpr const char* ChangedChannel = "zeroin_changed";
constexpr const char* NotifyChanged = "SELECT pg_notify('zeroin_changed', '')";
// A notification lost to a crash between a commit and its NOTIFY: the mark moves this often anyway.
constexpr auto ForcedMarkInterval = std::chrono::seconds(1);
constexpr std::string_view ForeignKeyViolation = "23503";

class Result {
public:
    explicit Result(PGresult* result) : result(result) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& other) noexcept : result(other.result) { other.result = nullptr; }
    ~Result() { PQclear(result); }
    int Rows() const { return PQntuples(result); }
    std::string Text(int row, int column) const { return PQgetvalue(result, row, column); }
    std::int64_t Int(int row, int column) const { return std::stoll(PQgetvalue(result, row, column)); }

private:
    PGresult* result;
};

} // namespace

class PostgresConnection {
public:
    explicit PostgresConnection(const std::string& url) : connection(PQconnectdb(url.c_str())) {
        if (PQstatus(connection) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(connection);
            PQfinish(connection);
            throw StorageError("cannot connect to PostgreSQL: " + message);
        }
        RouteNoticesToLog(connection);
        // A connection that is cut at once (its database dropped just then) must still be closed: a
        // constructor that throws runs no destructor.
        try {
            Exec("SET client_min_messages TO warning");
        } catch (...) {
            PQfinish(connection);
            throw;
        }
    }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;
    ~PostgresConnection() { PQfinish(connection); }

    bool Healthy() const { return !outOfStep && PQstatus(connection) == CONNECTION_OK; }

    // Reads what the server sent without waiting, and counts the notifications in it; nothing when the
    // connection is lost.
    std::optional<std::int64_t> TakeNotifications() {
        if (PQconsumeInput(connection) == 0) {
            return std::nullopt;
        }
        std::int64_t count = 0;
        while (PGnotify* notification = PQnotifies(connection)) {
            ++count;
            PQfreemem(notification);
        }
        return count;
    }

    void Exec(const char* sql) { Check(PQexec(connection, sql)); }

    // Every value travels as a text parameter, never inside the statement. Each statement is parsed and
    // planned once per connection (prepared under a name of its own), then only executed.
    Result Query(const char* sql, const std::vector<std::string>& values = {}) {
        const auto pointers = Pointers(values);
        const auto& name = Prepared(sql);
        return Check(PQexecPrepared(connection, name.c_str(), static_cast<int>(values.size()),
                                    pointers.data(), nullptr, nullptr, 0));
    }

    struct Statement {
        const char* sql;
        std::vector<std::string> values;
    };

    // Sends every statement before reading any result, so they cost one round trip together; the results
    // in the statements' order. After a failure the server skips the rest, and the first failure is
    // thrown. The replies are a few bytes each, so the server never blocks writing them while the
    // statements are still being sent.
    std::vector<Result> Pipeline(const std::vector<Statement>& statements) {
        if (statements.empty()) {
            return {};
        }
        // Prepared and checked before the pipeline starts: in it, statements are only executed.
        std::vector<const std::string*> names;
        std::vector<std::vector<const char*>> pointers;
        names.reserve(statements.size());
        pointers.reserve(statements.size());
        for (const auto& statement : statements) {
            names.push_back(&Prepared(statement.sql));
            pointers.push_back(Pointers(statement.values));
        }
        if (PQenterPipelineMode(connection) != 1) {
            throw StorageError(std::string("PostgreSQL: ") + PQerrorMessage(connection));
        }
        std::vector<PGresult*> raw;
        raw.reserve(statements.size());
        bool sent = true;
        for (std::size_t i = 0; i < statements.size() && sent; ++i) {
            sent = PQsendQueryPrepared(connection, names[i]->c_str(), static_cast<int>(pointers[i].size()),
                                       pointers[i].data(), nullptr, nullptr, 0) == 1;
        }
        sent = sent && PQpipelineSync(connection) == 1;
        // Every result is read, failed or not, to leave the pipeline with the connection in step.
        for (std::size_t i = 0; i < statements.size() && sent; ++i) {
            PGresult* result = PQgetResult(connection);
            PGresult* extra = result != nullptr ? PQgetResult(connection) : nullptr;
            if (result == nullptr || extra != nullptr) {
                PQclear(result);
                PQclear(extra);
                sent = false;
                break;
            }
            raw.push_back(result);
        }
        PGresult* sync = sent ? PQgetResult(connection) : nullptr;
        sent = sent && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (!sent || PQexitPipelineMode(connection) != 1) {
            outOfStep = true; // the pool drops this connection
            for (auto* result : raw) {
                PQclear(result);
            }
            throw StorageError(std::string("PostgreSQL: a pipeline broke: ") + PQerrorMessage(connection));
        }
        std::vector<Result> results;
        results.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            try {
                results.push_back(Check(raw[i]));
            } catch (...) {
                for (std::size_t j = i + 1; j < raw.size(); ++j) {
                    PQclear(raw[j]);
                }
                throw;
            }
        }
        return results;
    }

    template <typename Fn> auto InTransaction(Fn&& fn) {
        Exec("BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                Exec("COMMIT");
            } else {
                auto result = fn();
                Exec("COMMIT");
                return result;
            }
        } catch (...) {
            if (Healthy()) {
                PQclear(PQexec(connection, "ROLLBACK"));
            }
            throw;
        }
    }

private:
    static std::vector<const char*> Pointers(const std::vector<std::string>& values) {
        std::vector<const char*> pointers;
        pointers.reserve(values.size());
        for (const auto& value : values) {
            // A text parameter ends at its first NUL; refuse rather than store a shortened value.
            if (value.find('\0') != std::string::npos) {
                throw StorageError("PostgreSQL: a text value holds a NUL byte");
            }
            pointers.push_back(value.c_str());
        }
        return pointers;
    }

    const std::string& Prepared(const char* sql) {
        auto found = prepared.find(sql);
        if (found != prepared.end()) {
            return found->second;
        }
        auto name = "zeroin_" + std::to_string(prepared.size());
        Check(PQprepare(connection, name.c_str(), sql, 0, nullptr));
        return prepared.emplace(sql, std::move(name)).first->second;
    }

    Result Check(PGresult* raw) {
        Result result(raw);
        const auto status = PQresultStatus(raw);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
            const auto message = std::string("PostgreSQL: ") + PQresultErrorMessage(raw);
            if (state && std::string_view(state) == ForeignKeyViolation) {
                throw AccountGone(message);
            }
            throw StorageError(message);
        }
        return result;
    }

    PGconn* connection;
    bool outOfStep = false;
    // Statement text to the name it was prepared under on this connection.
    std::unordered_map<std::string, std::string> prepared;
};

namespace {

std::string S(std::int64_t value) {
    return std::to_string(value);
}

// The ids as one array parameter ("{1,2,3}"), for `= ANY($1::bigint[])`.
std::string BigintArray(const std::vector<std::int64_t>& ids) {
    std::string array = "{";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        array.append(i > 0 ? "," : "").append(S(ids[i]));
    }
    return array + "}";
}

template <typename Fn> auto WithConnection(ConnectionPool<PostgresConnection>& pool, Fn&& fn) {
    auto lease = pool.Acquire();
    try {
        return fn(*lease);
    } catch (...) {
        if (!lease->Healthy()) {
            lease.Discard();
        }
        throw;
    }
}

// Serialises the lockout steps of each subject across every process; taken in one order, so two
// transactions that share subjects cannot deadlock.
void LockSubjects(PostgresConnection& c, const std::vector<SignInSubject>& subjects) {
    std::vector<std::string> names;
    names.reserve(subjects.size());
    for (const auto& subject : subjects) {
        names.push_back(subject.name);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        c.Query("SELECT pg_advisory_xact_lock(7265003, hashtext($1))", {name});
    }
}

} // namespace

void PostgresStorage::NotifyChange() {
    try {
        WithConnection(pool, [](PostgresConnection& c) { c.Query(NotifyChanged); });
    } catch (const StorageError&) {
        // The change is committed; the listeners' forced mark picks it up within a second.
    }
}

PostgresStorage::PostgresStorage(std::string url)
    : url(std::move(url)), pool([this] { return std::make_unique<PostgresConnection>(this->url); }) {}

PostgresStorage::~PostgresStorage() = default;

void PostgresStorage::Migrate() {
    WithConnection(pool, [](PostgresConnection& c) {
        c.InTransaction([&] {
            c.Query(MigrationLock);
            c.Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
            const auto current = c.Query("SELECT COALESCE(MAX(version), 0) FROM schema_version").Int(0, 0);
            const auto& migrations = PostgresMigrations();
            for (std::size_t i = static_cast<std::size_t>(current); i < migrations.size(); ++i) {
                c.Exec(std::string(migrations[i]).c_str());
                c.Query("INSERT INTO schema_version(version) VALUES($1)",
                        {S(static_cast<std::int64_t>(i + 1))});
            }
        });
    });
}

std::optional<std::int64_t> PostgresStorage::CreateAccount(const std::string& email,
                                                           const std::string& passwordHash,
                                                           const std::string& displayName, std::int64_t now) {
    return WithConnection(pool, [&](PostgresConnection& c) -> std::optional<std::int64_t> {
        const auto result = c.Query(
            "INSERT INTO accounts(email, password_hash, display_name, created_at) VALUES($1, $2, $3, $4) "
            "ON CONFLICT(email) DO NOTHING RETURNING id",
            {email, passwordHash, displayName, S(now)});
        if (result.Rows() == 0) {
            return std::nullopt;
        }
        return result.Int(0, 0);
    });
}

std::optional<AccountRecord> PostgresStorage::FindAccountByEmail(const std::string& email) {
    return WithConnection(pool, [&](PostgresConnection& c) -> std::optional<AccountRecord> {
        const auto r = c.Query(
            "SELECT id, email, password_hash, display_name, city, country FROM accounts WHERE email = $1",
            {email});
        if (r.Rows() == 0) {
            return std::nullopt;
        }
        return AccountRecord{r.Int(0, 0),  r.Text(0, 1), r.Text(0, 2),
                             r.Text(0, 3), r.Text(0, 4), r.Text(0, 5)};
    });
}

std::vector<Profile> PostgresStorage::Profiles(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) {
        return {};
    }
    return WithConnection(pool, [&](PostgresConnection& c) {
        const auto r =
            c.Query("SELECT id, display_name, city, country FROM accounts WHERE id = ANY($1::bigint[])",
                    {BigintArray(ids)});
        std::vector<Profile> profiles;
        profiles.reserve(static_cast<std::size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) {
            profiles.push_back(Profile{r.Int(i, 0), r.Text(i, 1), r.Text(i, 2), r.Text(i, 3)});
        }
        return profiles;
    });
}

void PostgresStorage::DeleteAccount(std::int64_t playerId, std::int64_t now) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.InTransaction([&] {
            // Waits for the score writes that hold the account's row (an insert checks its key), so
            // that the removals below name every board those wrote to; later ones fail on the key.
            c.Query("SELECT id FROM accounts WHERE id = $1 FOR UPDATE", {S(playerId)});
            c.Query("INSERT INTO score_removals(version, board, player_id) "
                    "SELECT nextval('score_version'), board, player_id FROM scores WHERE player_id = $1",
                    {S(playerId)});
            c.Query("DELETE FROM accounts WHERE id = $1", {S(playerId)});
            c.Query("INSERT INTO session_revocations(at, player_id) VALUES($1, $2)", {S(now), S(playerId)});
        });
    });
    NotifyChange();
}

void PostgresStorage::CreateSession(const std::string& tokenHash, std::int64_t playerId,
                                    std::int64_t expiresAt) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.Query("INSERT INTO sessions(token_hash, player_id, expires_at) VALUES($1, $2, $3)",
                {tokenHash, S(playerId), S(expiresAt)});
    });
}

std::optional<SessionRecord> PostgresStorage::FindSession(const std::string& tokenHash, std::int64_t now) {
    return WithConnection(pool, [&](PostgresConnection& c) -> std::optional<SessionRecord> {
        const auto r =
            c.Query("SELECT player_id, expires_at FROM sessions WHERE token_hash = $1 AND expires_at > $2",
                    {tokenHash, S(now)});
        if (r.Rows() == 0) {
            return std::nullopt;
        }
        return SessionRecord{r.Int(0, 0), r.Int(0, 1)};
    });
}

void PostgresStorage::DeleteSession(const std::string& tokenHash, std::int64_t now) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.Query("WITH gone AS (DELETE FROM sessions WHERE token_hash = $1) "
                "INSERT INTO session_revocations(at, token_hash) VALUES($2, $1)",
                {tokenHash, S(now)});
    });
}

std::vector<Revocation> PostgresStorage::RevocationsSince(std::int64_t since) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        const auto r = c.Query("SELECT at, COALESCE(token_hash, ''), COALESCE(player_id, 0) "
                               "FROM session_revocations WHERE at > $1",
                               {S(since)});
        std::vector<Revocation> revocations;
        revocations.reserve(static_cast<std::size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) {
            revocations.push_back(Revocation{r.Int(i, 0), r.Text(i, 1), r.Int(i, 2)});
        }
        return revocations;
    });
}

namespace {

constexpr const char* InsertSave =
    "INSERT INTO player_data(player_id, key, data, saved_at) VALUES($1, $2, $3, $4)";
constexpr const char* PruneSaves =
    "DELETE FROM player_data WHERE player_id = $1 AND key = $2 AND id NOT IN "
    "(SELECT id FROM player_data WHERE player_id = $1 AND key = $2 ORDER BY id DESC LIMIT $3)";
// Keeps the better of the stored row and the offered one in one statement: the comparison runs on the
// row as locked, so two transactions offering scores for the same player cannot both win. The account's
// row is locked first, as every write of a player does and as a deletion does, so a deletion and a
// writer cannot each hold a row the other waits for. Answers whether the account is there and whether
// the score was kept.
constexpr const char* KeepBetterScore =
    "WITH owner AS (SELECT id FROM accounts WHERE id = $2 FOR KEY SHARE), "
    "kept AS (INSERT INTO scores(board, player_id, score, reached_at, version) "
    "SELECT $1, id, $3, $4, nextval('score_version') FROM owner "
    "ON CONFLICT(board, player_id) DO UPDATE SET score = excluded.score, "
    "reached_at = excluded.reached_at, version = excluded.version, writer = pg_current_xact_id() "
    "WHERE excluded.score > scores.score OR "
    "(excluded.score = scores.score AND excluded.reached_at < scores.reached_at) "
    "RETURNING 1) "
    "SELECT (SELECT COUNT(*) FROM owner), (SELECT COUNT(*) FROM kept)";

std::vector<PostgresConnection::Statement> SaveStatements(std::int64_t playerId, const std::string& key,
                                                          const std::string& data, std::int64_t now,
                                                          int keepVersions) {
    return {{InsertSave, {S(playerId), key, data, S(now)}},
            {PruneSaves, {S(playerId), key, S(keepVersions)}}};
}

PostgresConnection::Statement ScoreStatement(const std::string& board, std::int64_t playerId,
                                             std::int64_t score, std::int64_t now) {
    return {KeepBetterScore, {board, S(playerId), S(score), S(now)}};
}

bool SubmitScoreIn(PostgresConnection& c, const std::string& board, std::int64_t playerId, std::int64_t score,
                   std::int64_t now) {
    const auto statement = ScoreStatement(board, playerId, score, now);
    const auto r = c.Query(statement.sql, statement.values);
    if (r.Int(0, 0) == 0) {
        throw AccountGone("PostgreSQL: the account is gone");
    }
    return r.Int(0, 1) > 0;
}

// Locks the accounts of the batch's players for key share, in one order, and answers those that exist:
// their writes cannot fail on their key now, and a deletion of one waits for the commit.
std::unordered_set<std::int64_t> LockLiveAccounts(PostgresConnection& c,
                                                  const std::vector<BatchedWrite>& writes) {
    std::vector<std::int64_t> ids;
    ids.reserve(writes.size());
    for (const auto& write : writes) {
        ids.push_back(write.playerId);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const auto r = c.Query("SELECT id FROM accounts WHERE id = ANY($1::bigint[]) ORDER BY id FOR KEY SHARE",
                           {BigintArray(ids)});
    std::unordered_set<std::int64_t> live;
    for (int i = 0; i < r.Rows(); ++i) {
        live.insert(r.Int(i, 0));
    }
    return live;
}

// The order a batch writes in: by player, then by what is written, the batch's own order kept among
// equals (a player's later save stays the later one). Every committer taking rows in this one order means
// two batches cannot each wait for a row the other holds; PostgreSQL would abort one of them.
std::vector<std::size_t> LockOrder(const std::vector<BatchedWrite>& writes) {
    std::vector<std::size_t> order(writes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto key = [&](std::size_t i) {
        const auto& w = writes[i];
        return std::tie(w.playerId, w.kind, w.kind == BatchedWrite::Kind::Save ? w.key : w.board);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    return order;
}

} // namespace

void PostgresStorage::SaveData(std::int64_t playerId, const std::string& key, const std::string& data,
                               std::int64_t now, int keepVersions) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.InTransaction([&] { c.Pipeline(SaveStatements(playerId, key, data, now, keepVersions)); });
    });
}

std::vector<WriteOutcome> PostgresStorage::WriteBatch(const std::vector<BatchedWrite>& writes) {
    auto outcomes = WithConnection(pool, [&](PostgresConnection& c) {
        return c.InTransaction([&] {
            const auto live = LockLiveAccounts(c, writes);
            std::vector<WriteOutcome> outcomes(writes.size(), WriteOutcome::AccountGone);
            std::vector<PostgresConnection::Statement> statements;
            // A score's write and the statement that answers it.
            std::vector<std::pair<std::size_t, std::size_t>> scores;
            for (const auto i : LockOrder(writes)) {
                const auto& write = writes[i];
                if (!live.contains(write.playerId)) {
                    continue;
                }
                if (write.kind == BatchedWrite::Kind::Save) {
                    for (auto& statement : SaveStatements(write.playerId, write.key, write.data, write.now,
                                                          write.keepVersions)) {
                        statements.push_back(std::move(statement));
                    }
                    outcomes[i] = WriteOutcome::Saved;
                } else {
                    scores.emplace_back(i, statements.size());
                    statements.push_back(ScoreStatement(write.board, write.playerId, write.score, write.now));
                }
            }
            const auto results = c.Pipeline(statements);
            for (const auto& [write, statement] : scores) {
                outcomes[write] =
                    results[statement].Int(0, 1) > 0 ? WriteOutcome::NewBest : WriteOutcome::NotBest;
            }
            return outcomes;
        });
    });
    if (std::find(outcomes.begin(), outcomes.end(), WriteOutcome::NewBest) != outcomes.end()) {
        NotifyChange();
    }
    return outcomes;
}

std::optional<std::string> PostgresStorage::LoadData(std::int64_t playerId, const std::string& key) {
    return WithConnection(pool, [&](PostgresConnection& c) -> std::optional<std::string> {
        const auto r = c.Query("SELECT data FROM player_data WHERE player_id = $1 AND key = $2 "
                               "ORDER BY id DESC LIMIT 1",
                               {S(playerId), key});
        if (r.Rows() == 0) {
            return std::nullopt;
        }
        return r.Text(0, 0);
    });
}

std::vector<DataVersion> PostgresStorage::DataVersions(std::int64_t playerId, const std::string& key) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        const auto r = c.Query("SELECT id, saved_at, data FROM player_data WHERE player_id = $1 AND key = $2 "
                               "ORDER BY id DESC",
                               {S(playerId), key});
        std::vector<DataVersion> versions;
        versions.reserve(static_cast<std::size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) {
            versions.push_back(DataVersion{r.Int(i, 0), r.Int(i, 1), r.Text(i, 2)});
        }
        return versions;
    });
}

bool PostgresStorage::ReserveSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                         std::int64_t now, std::int64_t window) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        return c.InTransaction([&] {
            LockSubjects(c, subjects);
            for (const auto& subject : subjects) {
                const auto lock =
                    c.Query("SELECT locked_until FROM sign_in_locks WHERE subject = $1", {subject.name});
                if (lock.Rows() > 0 && lock.Int(0, 0) > now) {
                    return false;
                }
                c.Query("DELETE FROM sign_in_checks WHERE subject = $1 AND at <= $2",
                        {subject.name, S(now - window)});
                const auto counted =
                    c.Query("SELECT COUNT(*) FROM sign_in_checks WHERE subject = $1", {subject.name})
                        .Int(0, 0);
                if (counted >= subject.maxFailures) {
                    return false;
                }
            }
            for (const auto& subject : subjects) {
                c.Query("INSERT INTO sign_in_checks(attempt, subject, at) VALUES($1, $2, $3)",
                        {S(attempt), subject.name, S(now)});
            }
            return true;
        });
    });
}

bool PostgresStorage::FailSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                      std::int64_t lockedUntil) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        return c.InTransaction([&] {
            LockSubjects(c, subjects);
            c.Query("UPDATE sign_in_checks SET failed = 1 WHERE attempt = $1", {S(attempt)});
            bool locked = false;
            for (const auto& subject : subjects) {
                const auto failures =
                    c.Query("SELECT COUNT(*) FROM sign_in_checks WHERE subject = $1 AND failed = 1",
                            {subject.name})
                        .Int(0, 0);
                if (failures >= subject.maxFailures) {
                    c.Query("INSERT INTO sign_in_locks(subject, locked_until) VALUES($1, $2) "
                            "ON CONFLICT(subject) DO UPDATE SET locked_until = excluded.locked_until",
                            {subject.name, S(lockedUntil)});
                    c.Query("DELETE FROM sign_in_checks WHERE subject = $1 AND failed = 1", {subject.name});
                    locked = true;
                }
            }
            return locked;
        });
    });
}

void PostgresStorage::PassSignInCheck(std::int64_t attempt, const std::string& clearSubject) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.InTransaction([&] {
            LockSubjects(c, {SignInSubject{clearSubject, 0}});
            c.Query("DELETE FROM sign_in_checks WHERE attempt = $1", {S(attempt)});
            c.Query("DELETE FROM sign_in_checks WHERE subject = $1 AND failed = 1", {clearSubject});
        });
    });
}

void PostgresStorage::LiftLockout(const std::string& subject) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.InTransaction([&] {
            LockSubjects(c, {SignInSubject{subject, 0}});
            c.Query("DELETE FROM sign_in_locks WHERE subject = $1", {subject});
            c.Query("DELETE FROM sign_in_checks WHERE subject = $1", {subject});
        });
    });
}

void PostgresStorage::Ping() {
    WithConnection(pool, [](PostgresConnection& c) { c.Query("SELECT COUNT(*) FROM schema_version"); });
}

void PostgresStorage::PurgeExpired(std::int64_t now, std::int64_t window) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.Query("DELETE FROM sessions WHERE expires_at <= $1", {S(now)});
        c.Query("DELETE FROM sign_in_locks WHERE locked_until <= $1", {S(now)});
        c.Query("DELETE FROM sign_in_checks WHERE at <= $1", {S(now - window)});
        c.Query("DELETE FROM session_revocations WHERE at <= $1", {S(now - RevocationKeepMicros)});
    });
}

std::optional<std::int64_t> PostgresStorage::ChangeMark() {
    // A connection of its own LISTENs; the mark counts the notifications that reached it. A fresh
    // listener moves the mark (what was sent before its LISTEN is unknown), and so does every second.
    const std::lock_guard lock(listenMutex);
    try {
        if (!listener || !listener->Healthy()) {
            listener.reset();
            auto fresh = std::make_unique<PostgresConnection>(url);
            fresh->Exec((std::string("LISTEN ") + ChangedChannel).c_str());
            listener = std::move(fresh);
            ++changeMark;
        }
    } catch (const StorageError&) {
        return std::nullopt; // no listener: the changes have to be asked for
    }
    const auto arrived = listener->TakeNotifications();
    if (!arrived) {
        listener.reset();
        return std::nullopt;
    }
    changeMark += *arrived;
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextForcedMark) {
        nextForcedMark = now + ForcedMarkInterval;
        ++changeMark;
    }
    return changeMark;
}

bool PostgresStorage::SubmitScore(const std::string& board, std::int64_t playerId, std::int64_t score,
                                  std::int64_t now) {
    const bool best = WithConnection(
        pool, [&](PostgresConnection& c) { return SubmitScoreIn(c, board, playerId, score, now); });
    if (best) {
        NotifyChange();
    }
    return best;
}

ScoreChanges PostgresStorage::ScoreChangesSince(const std::string& board, std::int64_t mark) {
    // One statement, so the rows and the xmin come from one snapshot; the row of kind 2 carries the xmin.
    return WithConnection(pool, [&](PostgresConnection& c) {
        const auto r = c.Query(
            "SELECT s.version, s.player_id, 0, s.score, s.reached_at, a.display_name, a.city, a.country "
            "FROM scores s JOIN accounts a ON a.id = s.player_id WHERE s.board = $1 AND s.writer >= $2::xid8 "
            "UNION ALL SELECT version, player_id, 1, 0, 0, '', '', '' FROM score_removals "
            "WHERE board = $1 AND writer >= $2::xid8 "
            "UNION ALL SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint, 0, 2, 0, 0, '', '', '' "
            "ORDER BY 1",
            {board, S(mark)});
        ScoreChanges read{mark, {}};
        read.changes.reserve(static_cast<std::size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) {
            const auto kind = r.Int(i, 2);
            if (kind == 2) {
                read.mark = r.Int(i, 0);
                continue;
            }
            read.changes.push_back(ScoreChange{r.Int(i, 0), r.Int(i, 1), kind == 1, r.Int(i, 3), r.Int(i, 4),
                                               r.Text(i, 5), r.Text(i, 6), r.Text(i, 7)});
        }
        return read;
    });
}

std::int64_t PostgresStorage::CountBetter(const std::string& board, std::int64_t score,
                                          std::int64_t reachedAt, std::int64_t playerId) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        return c
            .Query("SELECT COUNT(*) FROM scores WHERE board = $1 AND (score > $2 OR (score = $2 AND "
                   "(reached_at < $3 OR (reached_at = $3 AND player_id < $4))))",
                   {board, S(score), S(reachedAt), S(playerId)})
            .Int(0, 0);
    });
}

} // namespace zeroin::server
