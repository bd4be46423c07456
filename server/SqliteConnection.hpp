#pragma once

#include "server/Storage.hpp"

#include <cstdint>
#include <map>
#include <sqlite3.h>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace zeroin::server {

// One connection to the database file, with its statements prepared once and kept.
class SqliteConnection {
public:
    using Value = std::variant<std::int64_t, std::string>;

    explicit SqliteConnection(const std::string& path);
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    void Exec(const std::string& sql);

    // Runs a statement with its values bound as parameters; calls row for each result row.
    template <typename RowFn>
    void Query(const std::string& sql, const std::vector<Value>& values, RowFn&& row) {
        sqlite3_stmt* statement = Prepare(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < values.size(); ++i) {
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
            const int extended = sqlite3_extended_errcode(db);
            const std::string message = sqlite3_errmsg(db);
            sqlite3_reset(statement);
            if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
                throw UniqueViolation(message);
            }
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

    struct UniqueViolation : StorageError {
        using StorageError::StorageError;
    };

private:
    sqlite3_stmt* Prepare(const std::string& sql);

    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> statements;
};

std::string Text(sqlite3_stmt* statement, int column);

// BEGIN IMMEDIATE takes the write lock up front, so read-then-write steps cannot interleave.
template <typename Fn> auto InTransaction(SqliteConnection& c, Fn&& fn) {
    c.Exec("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            c.Exec("COMMIT");
        } else {
            auto result = fn();
            c.Exec("COMMIT");
            return result;
        }
    } catch (...) {
        try {
            c.Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

// Draws the next version of the scores' counter, inside the caller's transaction.
std::int64_t NextVersion(SqliteConnection& c);

// Spends the ticket inside the caller's transaction (SqliteTickets.cpp), or says why it cannot.
SpentTicket SpendTicketIn(SqliteConnection& c, const TicketSpendRequest& request);

} // namespace zeroin::server
