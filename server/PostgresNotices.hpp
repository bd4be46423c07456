#pragma once

#include <libpq-fe.h>

namespace zeroin::server {

// Sends the connection's notices and warnings (a server shutting down, a deprecated setting) to the
// JSON log instead of libpq's plain lines on standard error.
void RouteNoticesToLog(PGconn* connection);

} // namespace zeroin::server
