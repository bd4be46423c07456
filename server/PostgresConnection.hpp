#pragma once

#include "server/ConnectionPool.hpp"
#include "server/Storage.hpp"

#include <cstdint>
#include <libpq-fe.h>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace zeroin::server {

// A result of libpq, cleared when it goes.
class PostgresResult {
public:
    explicit PostgresResult(PGresult* result) : result(result) {}
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;
    PostgresResult(PostgresResult&& other) noexcept : result(other.result) { other.result = nullptr; }
    ~PostgresResult() { PQclear(result); }
    int Rows() const { return PQntuples(result); }
    std::string Text(int row, int column) const { return PQgetvalue(result, row, column); }
    std::int64_t Int(int row, int column) const { return std::stoll(PQgetvalue(result, row, column)); }

private:
    PGresult* result;
};

// One connection to the database, with its statements prepared once and kept.
class PostgresConnection {
public:
    explicit PostgresConnection(const std::string& url);
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;
    ~PostgresConnection();

    bool Healthy() const { return !outOfStep && PQstatus(connection) == CONNECTION_OK; }

    // Reads what the server sent without waiting, and counts the notifications in it; nothing when the
    // connection is lost.
    std::optional<std::int64_t> TakeNotifications();

    void Exec(const char* sql);

    // Every value travels as a text parameter, never inside the statement. Each statement is parsed and
    // planned once per connection (prepared under a name of its own), then only executed.
    PostgresResult Query(const char* sql, const std::vector<std::string>& values = {});

    struct Statement {
        const char* sql;
        std::vector<std::string> values;
    };

    // Sends every statement before reading any result, so they cost one round trip together; the results
    // in the statements' order. After a failure the server skips the rest, and the first failure is
    // thrown. The replies are a few bytes each, so the server never blocks writing them while the
    // statements are still being sent.
    std::vector<PostgresResult> Pipeline(const std::vector<Statement>& statements);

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
    static std::vector<const char*> Pointers(const std::vector<std::string>& values);
    const std::string& Prepared(const char* sql);
    PostgresResult Check(PGresult* raw);

    PGconn* connection;
    bool outOfStep = false;
    // Statement text to the name it was prepared under on this connection.
    std::unordered_map<std::string, std::string> prepared;
};

// A number as a text parameter.
std::string S(std::int64_t value);
// The ids as one array parameter ("{1,2,3}"), for `= ANY($1::bigint[])`.
std::string BigintArray(const std::vector<std::int64_t>& ids);

// Runs fn on a connection of the pool; one that broke is dropped instead of going back.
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

} // namespace zeroin::server
