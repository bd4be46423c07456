#include "server/PostgresStorage.hpp"

#include "server/PostgresConnection.hpp"
#include "server/Schema.hpp"

#include <chrono>

namespace zeroin::server {

namespace {

constexpr const char* MigrationLock = "SELECT pg_advisory_xact_lock(7265002)";
// Sent after a commit that changed a leaderboard, on its own: a NOTIFY inside
// the write transaction would take PostgreSQL's notification lock, which is held through the commit and
// serialises every committer that notifies.
constexpr const char* ChangedChannel = "zeroin_changed";
constexpr const char* NotifyChanged = "SELECT pg_notify('zeroin_changed', '')";
// A notification lost to a crash between a commit and its NOTIFY: the mark moves this often anyway.
constexpr auto ForcedMarkInterval = std::chrono::seconds(1);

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
            // The rows go with the account; their records are the player's alone.
            c.Query("DELETE FROM plays WHERE id IN (SELECT play_id FROM scores WHERE player_id = $1)",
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

void PostgresStorage::Ping() {
    WithConnection(pool, [](PostgresConnection& c) { c.Query("SELECT COUNT(*) FROM schema_version"); });
}

void PostgresStorage::PurgeExpired(std::int64_t now, std::int64_t window) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.Query("DELETE FROM sessions WHERE expires_at <= $1", {S(now)});
        c.Query("DELETE FROM sign_in_locks WHERE locked_until <= $1", {S(now)});
        c.Query("DELETE FROM sign_in_checks WHERE at <= $1", {S(now - window)});
        c.Query("DELETE FROM session_revocations WHERE at <= $1", {S(now - RevocationKeepMicros)});
        c.Query("DELETE FROM play_tickets WHERE expires_at <= $1", {S(now)});
        c.Query("DELETE FROM daily_attempts WHERE first_ticket_expires_at <= $1",
                {S(now - DailyAttemptKeepMicros)});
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

} // namespace zeroin::server
