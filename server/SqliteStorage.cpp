#include "server/SqliteStorage.hpp"

#include "server/Schema.hpp"
#include "server/SqliteConnection.hpp"

namespace zeroin::server {

// The pool's lambda says this->path because plain path would name the constructor's parameter. The
// thread may run before the constructor returns, so the members that Checkpoint() uses have to be
// declared ahead of checkpointer.
SqliteStorage::SqliteStorage(std::string path)
    : path(std::move(path)),
      pool([this] { return std::make_unique<SqliteConnection>(this->path); }),
      checkpointer([this] { Checkpoint(); }) {}

SqliteStorage::~SqliteStorage() {
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // thread's test of stopping and its wait, where it would be lost and the join would last a
        // whole interval.
        const std::lock_guard lock(checkpointMutex);
        stopping = true;
    }
    checkpointWake.notify_all();
    checkpointer.join();
}

void SqliteStorage::Checkpoint() {
    // A passive checkpoint copies what no reader still needs and never blocks a writer; the log starts
    // over from the front once one has copied everything.
    std::unique_ptr<SqliteConnection> connection;
    std::unique_lock lock(checkpointMutex);
    // wait_for returns the predicate's value: false after a full interval, which starts a round,
    // and true once stopping is set, which ends the loop at once.
    while (!checkpointWake.wait_for(lock, CheckpointInterval, [this] { return stopping; })) {
        // Released during the checkpoint so that the destructor can set stopping meanwhile; the
        // next wait_for tests it before it sleeps.
        lock.unlock();
        try {
            if (!connection) {
                connection = std::make_unique<SqliteConnection>(path);
            }
            connection->Exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const StorageError&) {
            connection.reset(); // the file is away; the next round tries again
        }
        lock.lock();
    }
}

// Reads the version under the write lock, so when two processes start together the second waits
// and then finds nothing left to do. SQLite can roll back schema changes, so a failing script
// undoes this whole run, version rows included.
void SqliteStorage::Migrate() {
    auto c = pool.Acquire();
    c->Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    InTransaction(*c, [&] {
        std::int64_t current = 0;
        c->Query("SELECT COALESCE(MAX(version), 0) FROM schema_version", {},
                 [&](sqlite3_stmt* s) { current = sqlite3_column_int64(s, 0); });
        const auto& migrations = SqliteMigrations();
        // With version 1 stored and three scripts, i runs over 1 and 2 and records versions 2 and
        // 3. A version at or above the list's size runs nothing.
        for (std::size_t i = static_cast<std::size_t>(current); i < migrations.size(); ++i) {
            c->Exec(std::string(migrations[i]));
            c->Run("INSERT INTO schema_version(version) VALUES(?)", {static_cast<std::int64_t>(i + 1)});
        }
    });
}

// Returns nothing when the email is taken: the conflict inserts no row, so RETURNING yields none.
// One statement both tests and inserts, which leaves no gap for a second sign-up with the same
// email.
std::optional<std::int64_t> SqliteStorage::CreateAccount(const std::string& email,
                                                         const std::string& passwordHash,
                                                         const std::string& displayName, std::int64_t now) {
    auto c = pool.Acquire();
    std::optional<std::int64_t> id;
    c->Query("INSERT INTO accounts(email, password_hash, display_name, created_at) VALUES(?, ?, ?, ?) "
             "ON CONFLICT(email) DO NOTHING RETURNING id",
             {email, passwordHash, displayName, now},
             [&](sqlite3_stmt* s) { id = sqlite3_column_int64(s, 0); });
    return id;
}

// The match is exact, including case, so the email must be spelled as it was given to
// CreateAccount().
std::optional<AccountRecord> SqliteStorage::FindAccountByEmail(const std::string& email) {
    auto c = pool.Acquire();
    std::optional<AccountRecord> found;
    c->Query("SELECT id, email, password_hash, display_name, city, country FROM accounts WHERE email = ?",
             {email}, [&](sqlite3_stmt* s) {
                 found = AccountRecord{
                     sqlite3_column_int64(s, 0), Text(s, 1), Text(s, 2), Text(s, 3), Text(s, 4), Text(s, 5)};
             });
    return found;
}

// Follows the order of ids but skips those without an account, so match results by their id and
// not by position.
std::vector<Profile> SqliteStorage::Profiles(const std::vector<std::int64_t>& ids) {
    auto c = pool.Acquire();
    std::vector<Profile> profiles;
    for (const auto id : ids) {
        c->Query(
            "SELECT id, display_name, city, country FROM accounts WHERE id = ?", {id}, [&](sqlite3_stmt* s) {
                profiles.push_back(Profile{sqlite3_column_int64(s, 0), Text(s, 1), Text(s, 2), Text(s, 3)});
            });
    }
    return profiles;
}

void SqliteStorage::DeleteAccount(std::int64_t playerId, std::int64_t now) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] {
        std::vector<std::string> boards;
        c->Query("SELECT board FROM scores WHERE player_id = ?", {playerId},
                 [&](sqlite3_stmt* s) { boards.push_back(Text(s, 0)); });
        for (const auto& board : boards) {
            c->Run("INSERT INTO score_removals(version, board, player_id) VALUES(?, ?, ?)",
                   {NextVersion(*c), board, playerId});
        }
        // The rows go with the account; their records are the player's alone.
        c->Run("DELETE FROM plays WHERE id IN (SELECT play_id FROM scores WHERE player_id = ?)", {playerId});
        c->Run("DELETE FROM accounts WHERE id = ?", {playerId});
        c->Run("INSERT INTO session_revocations(at, player_id) VALUES(?, ?)", {now, playerId});
    });
}

// A missing account raises AccountGone through the foreign key.
void SqliteStorage::CreateSession(const std::string& tokenHash, std::int64_t playerId,
                                  std::int64_t expiresAt) {
    auto c = pool.Acquire();
    c->Run("INSERT INTO sessions(token_hash, player_id, expires_at) VALUES(?, ?, ?)",
           {tokenHash, playerId, expiresAt});
}

std::optional<SessionRecord> SqliteStorage::FindSession(const std::string& tokenHash, std::int64_t now) {
    auto c = pool.Acquire();
    std::optional<SessionRecord> session;
    c->Query("SELECT player_id, expires_at FROM sessions WHERE token_hash = ? AND expires_at > ?",
             {tokenHash, now}, [&](sqlite3_stmt* s) {
                 session = SessionRecord{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
             });
    return session;
}

// The revocation commits together with the delete, so no session can end here while other
// processes are left untold.
void SqliteStorage::DeleteSession(const std::string& tokenHash, std::int64_t now) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] {
        c->Run("DELETE FROM sessions WHERE token_hash = ?", {tokenHash});
        c->Run("INSERT INTO session_revocations(at, token_hash) VALUES(?, ?)", {now, tokenHash});
    });
}

// The bound is exclusive: a row stamped exactly since is left out. A row names a token or a
// player; account ids start at 1, so a player id of 0 means that it names a token.
std::vector<Revocation> SqliteStorage::RevocationsSince(std::int64_t since) {
    auto c = pool.Acquire();
    std::vector<Revocation> revocations;
    c->Query("SELECT at, COALESCE(token_hash, ''), COALESCE(player_id, 0) FROM session_revocations "
             "WHERE at > ?",
             {since}, [&](sqlite3_stmt* s) {
                 revocations.push_back(
                     Revocation{sqlite3_column_int64(s, 0), Text(s, 1), sqlite3_column_int64(s, 2)});
             });
    return revocations;
}

// Reads a real table, so it fails when the file cannot be read or Migrate() has not run.
void SqliteStorage::Ping() {
    auto c = pool.Acquire();
    c->Run("SELECT COUNT(*) FROM schema_version");
}

void SqliteStorage::PurgeExpired(std::int64_t now, std::int64_t window) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] {
        c->Run("DELETE FROM sessions WHERE expires_at <= ?", {now});
        c->Run("DELETE FROM sign_in_locks WHERE locked_until <= ?", {now});
        c->Run("DELETE FROM sign_in_checks WHERE at <= ?", {now - window});
        c->Run("DELETE FROM session_revocations WHERE at <= ?", {now - RevocationKeepMicros});
        c->Run("DELETE FROM play_tickets WHERE expires_at <= ?", {now});
        c->Run("DELETE FROM daily_attempts WHERE first_ticket_expires_at <= ?",
               {now - DailyAttemptKeepMicros});
    });
}

std::optional<std::int64_t> SqliteStorage::ChangeMark() {
    // data_version changes when another connection commits, in this process or any other; the watcher
    // connection never writes, so it sees every commit.
    const std::lock_guard lock(watcherMutex);
    // Kept between calls because data_version values compare only within one connection. A changed
    // mark says that something was committed, not what or how much.
    if (!watcher) {
        watcher = std::make_unique<SqliteConnection>(path);
    }
    std::int64_t mark = 0;
    watcher->Query("PRAGMA data_version", {}, [&](sqlite3_stmt* s) { mark = sqlite3_column_int64(s, 0); });
    return mark;
}

} // namespace zeroin::server
