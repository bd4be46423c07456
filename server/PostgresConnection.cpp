#include "server/PostgresConnection.hpp"

#include "server/PostgresNotices.hpp"

#include <string_view>

namespace zeroin::server {

namespace {

constexpr std::string_view ForeignKeyViolation = "23503";

} // namespace

PostgresConnection::PostgresConnection(const std::string& url) : connection(PQconnectdb(url.c_str())) {
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw StorageError("cannot connect to PostgreSQL: " + message);
    }
    RouteNoticesToLog(connection);
    // A connection that is cut at once (its database dropped just then) must still be closed: a
    // constructor that throws runs no destructor.
    try {
        // Every statement is planned for its own values. A prepared statement's plan otherwise flips,
        // after five runs, to a generic one costed without them whenever those runs were dearer on
        // average: a few whole-board catch-ups (a start, a replay into Redis) are enough, and the generic
        // estimate of `writer >= $2` is a third of the board whatever the mark, so from then on every
        // catch-up hashes the whole accounts table or scans the board. The (board, writer) index alone
        // cannot prevent that; planning each run costs tens of microseconds on these short statements.
        Exec("SET client_min_messages TO warning; SET plan_cache_mode TO force_custom_plan");
    } catch (...) {
        PQfinish(connection);
        throw;
    }
}

PostgresConnection::~PostgresConnection() {
    PQfinish(connection);
}

std::optional<std::int64_t> PostgresConnection::TakeNotifications() {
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

void PostgresConnection::Exec(const char* sql) {
    Check(PQexec(connection, sql));
}

PostgresResult PostgresConnection::Query(const char* sql, const std::vector<std::string>& values) {
    const auto pointers = Pointers(values);
    const auto& name = Prepared(sql);
    return Check(PQexecPrepared(connection, name.c_str(), static_cast<int>(values.size()), pointers.data(),
                                nullptr, nullptr, 0));
}

std::vector<PostgresResult> PostgresConnection::Pipeline(const std::vector<Statement>& statements) {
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
    std::vector<PostgresResult> results;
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

std::vector<const char*> PostgresConnection::Pointers(const std::vector<std::string>& values) {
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

const std::string& PostgresConnection::Prepared(const char* sql) {
    auto found = prepared.find(sql);
    if (found != prepared.end()) {
        return found->second;
    }
    auto name = "zeroin_" + std::to_string(prepared.size());
    Check(PQprepare(connection, name.c_str(), sql, 0, nullptr));
    return prepared.emplace(sql, std::move(name)).first->second;
}

PostgresResult PostgresConnection::Check(PGresult* raw) {
    PostgresResult result(raw);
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

std::string S(std::int64_t value) {
    return std::to_string(value);
}

std::string BigintArray(const std::vector<std::int64_t>& ids) {
    std::string array = "{";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        array.append(i > 0 ? "," : "").append(S(ids[i]));
    }
    return array + "}";
}

} // namespace zeroin::server
