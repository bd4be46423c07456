/*
 * Implements the server's storage on SQLite: accounts, sessions, saved data, scores and sign-in
 * limits. Methods borrow a connection from a pool, bind values as parameters and collect rows
 * through a callback; steps that belong together run in one transaction that holds the write lock
 * from its start. Migrate() has to come before the calls that use the tables, since it creates
 * them. Score writes and removals draw rising versions from one counter, which lets readers fetch
 * just what changed. Beside the pool, a background thread checkpoints the write-ahead log and a
 * separate connection watches for commits.
 */
#include "server/SqliteStorage.hpp"

#include "server/RankIndex.hpp"
#include "server/Schema.hpp"

#include <map>
#include <sqlite3.h>
#include <variant>

namespace zeroin::server {

using Value = std::variant<std::int64_t, std::string>;

// Owns one database handle and the statements prepared on it. SQLITE_OPEN_NOMUTEX turns off
// SQLite's own locking of the handle, so two threads must not use one instance at the same time:
// the checkpoint thread has its own, and the watcher is used under a mutex.
class SqliteConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        const int rc = sqlite3_open_v2(
            path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open still leaves a handle in most cases, and it has to be closed. Without
            // one the text comes from the result code, and closing null does nothing.
            const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            throw StorageError("cannot open SQLite database " + path + ": " + message);
        }
        sqlite3_busy_timeout(db, 10000);
        Exec("PRAGMA journal_mode=WAL");
        // With a write-ahead log, NORMAL skips the sync at each commit: a power cut can lose the
        // latest commits but does not corrupt the file.
        Exec("PRAGMA synchronous=NORMAL");
        // Off by default in SQLite and set per connection. Without it, deleting an account would
        // leave its sessions, data and scores behind, and writes for a missing account would
        // succeed instead of raising AccountGone.
        Exec("PRAGMA foreign_keys=ON");
        // Checkpoints run on the storage's own thread, never inside a request's commit.
        Exec("PRAGMA wal_autocheckpoint=0");
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection() {
        // sqlite3_close refuses a handle that still has open statements, so they are finalized
        // first.
        for (auto& [sql, statement] : statements) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }

    // Runs all statements in the string, which the migration scripts need: Query() prepares just
    // the first one.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errmsg(db);
            sqlite3_free(error);
            throw StorageError("SQLite: " + message);
        }
    }

    // Runs a statement with its values bound as parameters; calls row for each result row.
    template <typename RowFn>
    void Query(const std::string& sql, const std::vector<Value>& values, RowFn&& row) {
        // The statement is shared by all calls with the same SQL on this connection, so row must
        // not run that SQL again while it is being stepped. The reset also recovers a statement
        // that an exception from row left halfway.
        sqlite3_stmt* statement = Prepare(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // SQLite numbers parameters from 1, so values[0] goes to position 1.
            const int position = static_cast<int>(i + 1);
            if (const auto* number = std::get_if<std::int64_t>(&values[i])) {
                sqlite3_bind_int64(statement, position, *number);
            } else {
                const auto& text = std::get<std::string>(values[i]);
                sqlite3_bind_text(statement, position, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        while (true) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                row(statement);
                continue;
            }
            if (rc == SQLITE_DONE) {
                break;
            }
            // Code and message describe the latest call on the handle, so both are read before the
            // reset.
            const int extended = sqlite3_extended_errcode(db);
            const std::string message = sqlite3_errmsg(db);
            sqlite3_reset(statement);
            if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
                throw UniqueViolation(message);
            }
            // The schema's foreign keys all point at accounts(id), so this error means that the
            // player has no account row.
            if (extended == SQLITE_CONSTRAINT_FOREIGNKEY) {
                throw AccountGone("SQLite: " + message);
            }
            throw StorageError("SQLite: " + message);
        }
        sqlite3_reset(statement);
    }

    void Run(const std::string& sql, const std::vector<Value>& values = {}) {
        Query(sql, values, [](sqlite3_stmt*) {});
    }

    std::int64_t Changes() const { return sqlite3_changes64(db); }

    // Raised for a duplicate key that the statement does not handle itself, such as a repeated
    // token hash in CreateSession(). A handler for StorageError catches it as well.
    struct UniqueViolation : StorageError {
        using StorageError::StorageError;
    };

private:
    // Compiles a statement once per connection and finds it again by its exact text. Values must
    // go in as parameters: SQL with values written into it would add an entry for each value.
    // Statements from sqlite3_prepare_v2 recompile themselves after a schema change, so cached
    // ones survive a migration.
    sqlite3_stmt* Prepare(const std::string& sql) {
        auto found = statements.find(sql);
        if (found != statements.end()) {
            return found->second;
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK) {
            throw StorageError(std::string("SQLite prepare: ") + sqlite3_errmsg(db));
        }
        statements.emplace(sql, statement);
        return statement;
    }

    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> statements;
};

namespace {

// Copies the column, because SQLite's pointer dies at the next step or reset. The text is fetched
// before its length, since fetching may convert the value and the length must be that of the
// result. NULL becomes an empty string.
std::string Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
}

// BEGIN IMMEDIATE takes the write lock up front, so read-then-write steps cannot interleave.
template <typename Fn> auto InTransaction(SqliteConnection& c, Fn&& fn) {
    // SQLite does not nest BEGIN, so fn must not start another transaction on this connection;
    // helpers meant for use inside one take the connection instead.
    c.Exec("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            c.Exec("COMMIT");
        } else {
            // The result is held back until COMMIT succeeds, so no caller acts on an outcome that
            // was not stored. A failing COMMIT takes the rollback path too.
            auto result = fn();
            c.Exec("COMMIT");
            return result;
        }
    } catch (...) {
        // ROLLBACK fails when SQLite has already undone the transaction itself, as it may on a
        // full disk. That error is dropped so that the first one reaches the caller.
        try {
            c.Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

// Call it in the transaction that stores the version. The counter row then stays locked until
// commit, and a rollback takes the increment back along with the row that used it.
std::int64_t NextVersion(SqliteConnection& c) {
    std::int64_t version = 0;
    c.Query("UPDATE counters SET value = value + 1 WHERE name = 'score_version' RETURNING value", {},
            [&](sqlite3_stmt* s) { version = sqlite3_column_int64(s, 0); });
    return version;
}

} // namespace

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

// The boards are read before the account goes, because the delete cascades to its scores. Each
// board gets a removal with its own version: with the counter at 7, a player on two boards leaves
// removals 8 and 9, which score readers pick up like any other change. The revocation row tells
// other processes to drop the player's cached sessions.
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

namespace {

// Adds a row per save and then trims to the newest keepVersions. With ids 3, 5 and 8 stored and a
// limit of 3, a save as 9 deletes 3. Ids decide the age, not saved_at, so a clock set back cannot
// make the new save the oldest. The limit must be at least 1, since 0 would delete the row just
// added.
void SaveDataIn(SqliteConnection& c, std::int64_t playerId, const std::string& key, const std::string& data,
                std::int64_t now, int keepVersions) {
    c.Run("INSERT INTO player_data(player_id, key, data, saved_at) VALUES(?, ?, ?, ?)",
          {playerId, key, data, now});
    c.Run("DELETE FROM player_data WHERE player_id = ? AND key = ? AND id NOT IN "
          "(SELECT id FROM player_data WHERE player_id = ? AND key = ? ORDER BY id DESC LIMIT ?)",
          {playerId, key, playerId, key, static_cast<std::int64_t>(keepVersions)});
}

// Needs the caller's transaction: otherwise two submissions could both read the old score and the
// worse one could be written last. A score that does not rank ahead of the stored one draws no
// version, so readers have nothing to fetch. A better one replaces the player's single row on the
// board and moves it to a new version.
bool SubmitScoreIn(SqliteConnection& c, const std::string& board, std::int64_t playerId, std::int64_t score,
                   std::int64_t now) {
    std::optional<RankKey> stored;
    c.Query("SELECT score, reached_at FROM scores WHERE board = ? AND player_id = ?", {board, playerId},
            [&](sqlite3_stmt* s) {
                stored = RankKey{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), playerId};
            });
    const RankKey offered{score, now, playerId};
    if (stored && !RanksBefore(offered, *stored)) {
        return false;
    }
    c.Run("INSERT INTO scores(board, player_id, score, reached_at, version) VALUES(?, ?, ?, ?, ?) "
          "ON CONFLICT(board, player_id) DO UPDATE SET score = excluded.score, "
          "reached_at = excluded.reached_at, version = excluded.version",
          {board, playerId, score, now, NextVersion(c)});
    return true;
}

} // namespace

void SqliteStorage::SaveData(std::int64_t playerId, const std::string& key, const std::string& data,
                             std::int64_t now, int keepVersions) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] { SaveDataIn(*c, playerId, key, data, now, keepVersions); });
}

// Commits many writes at once and returns one outcome per write, in the same order. A savepoint
// around each write confines a missing account to that write; another error leaves through
// InTransaction() and undoes the whole batch.
std::vector<WriteOutcome> SqliteStorage::WriteBatch(const std::vector<BatchedWrite>& writes) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        std::vector<WriteOutcome> outcomes;
        outcomes.reserve(writes.size());
        for (const auto& write : writes) {
            c->Exec("SAVEPOINT write");
            try {
                if (write.kind == BatchedWrite::Kind::Save) {
                    SaveDataIn(*c, write.playerId, write.key, write.data, write.now, write.keepVersions);
                    outcomes.push_back(WriteOutcome::Saved);
                } else {
                    const bool best = SubmitScoreIn(*c, write.board, write.playerId, write.score, write.now);
                    outcomes.push_back(best ? WriteOutcome::NewBest : WriteOutcome::NotBest);
                }
            } catch (const AccountGone&) {
                // Takes back what the write did before it failed, such as the version
                // SubmitScoreIn() drew. The savepoint itself stays open after this, so both paths
                // go on to the RELEASE.
                c->Exec("ROLLBACK TO write");
                outcomes.push_back(WriteOutcome::AccountGone);
            }
            c->Exec("RELEASE write");
        }
        return outcomes;
    });
}

// The highest id is the latest save. An empty optional means that nothing is stored under the key.
std::optional<std::string> SqliteStorage::LoadData(std::int64_t playerId, const std::string& key) {
    auto c = pool.Acquire();
    std::optional<std::string> data;
    c->Query("SELECT data FROM player_data WHERE player_id = ? AND key = ? ORDER BY id DESC LIMIT 1",
             {playerId, key}, [&](sqlite3_stmt* s) { data = Text(s, 0); });
    return data;
}

std::vector<DataVersion> SqliteStorage::DataVersions(std::int64_t playerId, const std::string& key) {
    auto c = pool.Acquire();
    std::vector<DataVersion> versions;
    c->Query("SELECT id, saved_at, data FROM player_data WHERE player_id = ? AND key = ? ORDER BY id DESC",
             {playerId, key}, [&](sqlite3_stmt* s) {
                 versions.push_back(
                     DataVersion{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), Text(s, 2)});
             });
    return versions;
}

// Claims a place for a sign-in attempt before its password is checked; FailSignInCheck() or
// PassSignInCheck() settles it later under the same attempt number. Running checks count as well
// as failed ones, so parallel guesses cannot pass the limit: with maxFailures 5, four failures and
// one running check refuse the next attempt. A claim that is never settled lapses with the window.
bool SqliteStorage::ReserveSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                       std::int64_t now, std::int64_t window) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        for (const auto& subject : subjects) {
            std::int64_t lockedUntil = 0;
            c->Query("SELECT locked_until FROM sign_in_locks WHERE subject = ?", {subject.name},
                     [&](sqlite3_stmt* s) { lockedUntil = sqlite3_column_int64(s, 0); });
            if (lockedUntil > now) {
                return false;
            }
            c->Run("DELETE FROM sign_in_checks WHERE subject = ? AND at <= ?", {subject.name, now - window});
            std::int64_t counted = 0;
            c->Query("SELECT COUNT(*) FROM sign_in_checks WHERE subject = ?", {subject.name},
                     [&](sqlite3_stmt* s) { counted = sqlite3_column_int64(s, 0); });
            if (counted >= subject.maxFailures) {
                return false;
            }
        }
        // A separate loop, so that an attempt refused for one subject leaves no claim on the
        // others.
        for (const auto& subject : subjects) {
            c->Run("INSERT INTO sign_in_checks(attempt, subject, at) VALUES(?, ?, ?)",
                   {attempt, subject.name, now});
        }
        return true;
    });
}

// Turns the attempt's claims into failures and locks each subject that has reached its limit;
// returns whether one was locked. Just failed rows count here, so checks still running cannot
// cause a lock.
bool SqliteStorage::FailSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                    std::int64_t lockedUntil) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        c->Run("UPDATE sign_in_checks SET failed = 1 WHERE attempt = ?", {attempt});
        bool locked = false;
        for (const auto& subject : subjects) {
            std::int64_t failures = 0;
            c->Query("SELECT COUNT(*) FROM sign_in_checks WHERE subject = ? AND failed = 1", {subject.name},
                     [&](sqlite3_stmt* s) { failures = sqlite3_column_int64(s, 0); });
            if (failures >= subject.maxFailures) {
                c->Run("INSERT INTO sign_in_locks(subject, locked_until) VALUES(?, ?) "
                       "ON CONFLICT(subject) DO UPDATE SET locked_until = excluded.locked_until",
                       {subject.name, lockedUntil});
                // The failures are spent on this lock, so counting starts afresh when it ends.
                // Claims of running checks stay.
                c->Run("DELETE FROM sign_in_checks WHERE subject = ? AND failed = 1", {subject.name});
                locked = true;
            }
        }
        return locked;
    });
}

// Drops the attempt's claims for all its subjects, but clears earlier failures for clearSubject
// alone; the other subjects keep theirs.
void SqliteStorage::PassSignInCheck(std::int64_t attempt, const std::string& clearSubject) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] {
        c->Run("DELETE FROM sign_in_checks WHERE attempt = ?", {attempt});
        c->Run("DELETE FROM sign_in_checks WHERE subject = ? AND failed = 1", {clearSubject});
    });
}

// The checks go too, or a subject still at its limit would be refused again at the next attempt.
void SqliteStorage::LiftLockout(const std::string& subject) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] {
        c->Run("DELETE FROM sign_in_locks WHERE subject = ?", {subject});
        c->Run("DELETE FROM sign_in_checks WHERE subject = ?", {subject});
    });
}

// Copies into a .partial file and renames it at the end, so a failed copy leaves an earlier backup
// at targetPath as it was.
void BackupSqliteDatabase(const std::string& sourcePath, const std::string& targetPath) {
    const auto temporary = targetPath + ".partial";
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    // Always throws, and the code after each call relies on that. The message is built before the
    // handles close, because it is read from target.
    const auto fail = [&](const std::string& what) {
        const std::string message = what + ": " + (target ? sqlite3_errmsg(target) : "cannot open");
        sqlite3_close(source);
        sqlite3_close(target);
        std::remove(temporary.c_str());
        throw StorageError("backup failed, " + message);
    };
    std::remove(temporary.c_str());
    // Read-only, so a wrong path fails here instead of creating an empty database and backing that
    // up.
    if (sqlite3_open_v2(sourcePath.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fail("cannot open " + sourcePath);
    }
    if (sqlite3_open_v2(temporary.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        fail("cannot create " + temporary);
    }
    sqlite3_busy_timeout(source, 10000);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        fail("cannot start");
    }
    // All pages in one step: the copy is one consistent state of the source, whatever it commits meanwhile.
    int rc = SQLITE_OK;
    // SQLITE_DONE ends the loop as success; a busy or locked database is tried again after 50 ms,
    // and other codes end it as failure.
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(50);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Leaves a copying error on target's handle, where fail() reads it, and has to come before
    // either handle closes.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        fail("copying");
    }
    sqlite3_close(source);
    sqlite3_close(target);
    source = nullptr;
    target = nullptr;
    if (std::rename(temporary.c_str(), targetPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw StorageError("backup failed, cannot rename " + temporary + " to " + targetPath);
    }
}

// Reads a real table, so it fails when the file cannot be read or Migrate() has not run.
void SqliteStorage::Ping() {
    auto c = pool.Acquire();
    c->Run("SELECT COUNT(*) FROM schema_version");
}

// Deletes just what the lookups already ignore, with the same bounds: a session with expires_at
// equal to now is over for FindSession() too. The window must not be shorter than the one given to
// ReserveSignInCheck(), or failures would be forgotten early. Revocations are kept for a while so
// that other processes can still read them.
void SqliteStorage::PurgeExpired(std::int64_t now, std::int64_t window) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] {
        c->Run("DELETE FROM sessions WHERE expires_at <= ?", {now});
        c->Run("DELETE FROM sign_in_locks WHERE locked_until <= ?", {now});
        c->Run("DELETE FROM sign_in_checks WHERE at <= ?", {now - window});
        c->Run("DELETE FROM session_revocations WHERE at <= ?", {now - RevocationKeepMicros});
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

bool SqliteStorage::SubmitScore(const std::string& board, std::int64_t playerId, std::int64_t score,
                                std::int64_t now) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] { return SubmitScoreIn(*c, board, playerId, score, now); });
}

// One statement reads scores and removals from the same snapshot, in version order. From mark 10,
// a removal at 11 and a score at 12 arrive in that order and the new mark is 12; with no changes
// the mark stays 10. A player who improved twice since the mark appears once, with the latest
// score.
ScoreChanges SqliteStorage::ScoreChangesSince(const std::string& board, std::int64_t mark) {
    // Writers exclude each other here, so versions commit in the order they are drawn: the highest one
    // read is where the next catch-up starts.
    auto c = pool.Acquire();
    ScoreChanges read{mark, {}};
    c->Query("SELECT s.version, s.player_id, 0, s.score, s.reached_at, a.display_name, a.city, a.country "
             "FROM scores s JOIN accounts a ON a.id = s.player_id WHERE s.board = ? AND s.version > ? "
             "UNION ALL SELECT version, player_id, 1, 0, 0, '', '', '' FROM score_removals "
             "WHERE board = ? AND version > ? ORDER BY 1",
             {board, mark, board, mark}, [&](sqlite3_stmt* s) {
                 read.changes.push_back(ScoreChange{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                                                    sqlite3_column_int64(s, 2) != 0,
                                                    sqlite3_column_int64(s, 3), sqlite3_column_int64(s, 4),
                                                    Text(s, 5), Text(s, 6), Text(s, 7)});
                 read.mark = read.changes.back().version;
             });
    return read;
}

// Counts the scores ranked ahead, so the rank is the count plus 1. Higher scores lead, then
// earlier times, then lower ids: with 90 at time 5, 80 at 3 and 80 at 7, asking for 80 at 7 gives
// 2, which is rank 3. The comparisons are strict, so the player's own matching row is not counted.
std::int64_t SqliteStorage::CountBetter(const std::string& board, std::int64_t score, std::int64_t reachedAt,
                                        std::int64_t playerId) {
    auto c = pool.Acquire();
    std::int64_t count = 0;
    c->Query("SELECT COUNT(*) FROM scores WHERE board = ? AND (score > ? OR (score = ? AND "
             "(reached_at < ? OR (reached_at = ? AND player_id < ?))))",
             {board, score, score, reachedAt, reachedAt, playerId},
             [&](sqlite3_stmt* s) { count = sqlite3_column_int64(s, 0); });
    return count;
}

} // namespace zeroin::server
