#pragma once

#include <boost/beast/http/fields.hpp>
#include <optional>
#include <string>

namespace zeroin::server {

// Why a request's header cannot be served (answered 400 BAD_HTTP, the connection then closed), or
// nothing when it can. version is the request's HTTP version, 11 for HTTP/1.1.
std::optional<std::string> HeaderFault(const boost::beast::http::fields& header, unsigned version);

} // namespace zeroin::server
