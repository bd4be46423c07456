#include "server/SqliteConnection.hpp"

namespace zeroin::server {

SqliteConnection::SqliteConnection(const std::string& path) {
    const int rc = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw StorageError("cannot open SQLite database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 10000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
    // Checkpoints run on the storage's own thread, never inside a request's commit.
    Exec("PRAGMA wal_autocheckpoint=0");
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, statement] : statements) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

void SqliteConnection::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StorageError("SQLite: " + message);
    }
}

sqlite3_stmt* SqliteConnection::Prepare(const std::string& sql) {
    auto found = statements.find(sql);
    if (found != statements.end()) {
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        throw StorageError(std::string("SQLite prepare: ") + sqlite3_errmsg(db));
    }
    statements.emplace(sql, statement);
    return statement;
}

std::string Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
}

std::int64_t NextVersion(SqliteConnection& c) {
    std::int64_t version = 0;
    c.Query("UPDATE counters SET value = value + 1 WHERE name = 'score_version' RETURNING value", {},
            [&](sqlite3_stmt* s) { version = sqlite3_column_int64(s, 0); });
    return version;
}

} // namespace zeroin::server
