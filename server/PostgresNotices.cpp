#include "server/PostgresNotices.hpp"

#include "server/Log.hpp"

#include <string>

namespace zeroin::server {

namespace {

std::string Field(const PGresult* notice, int code) {
    const char* text = PQresultErrorField(notice, code);
    return text != nullptr ? text : "";
}

void LogNotice(void* /*unused*/, const PGresult* notice) {
    // Whatever the server's settings (--quiet included), a database's warning is worth its line.
    static Log log(true);
    auto message = Field(notice, PG_DIAG_MESSAGE_PRIMARY);
    if (message.empty()) {
        // libpq's own notices carry only their formatted text.
        message = PQresultErrorMessage(notice);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
            message.pop_back();
        }
    }
    log.Write("warning", "postgres_notice",
              {{"severity", Field(notice, PG_DIAG_SEVERITY_NONLOCALIZED)}, {"what", message}});
}

} // namespace

void RouteNoticesToLog(PGconn* connection) {
    PQsetNoticeReceiver(connection, LogNotice, nullptr);
}

} // namespace zeroin::server
