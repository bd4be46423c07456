#include "server/HeaderChecks.hpp"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/rfc7230.hpp>

namespace zeroin::server {

namespace http = boost::beast::http;

namespace {

// Only "chunked" alone is a transfer coding the server can frame a body by; anything else (gzip, or
// chunked under another coding) could make the body be read as the next request.
bool AcceptableTransferCoding(const http::fields& header) {
    const auto [first, last] = header.equal_range(http::field::transfer_encoding);
    if (first == last) {
        return true;
    }
    std::string combined;
    for (auto it = first; it != last; ++it) {
        combined += std::string(it->value()) + ",";
    }
    int codings = 0;
    bool chunked = false;
    for (const auto& coding : http::token_list(combined)) {
        ++codings;
        chunked = boost::beast::iequals(coding, "chunked");
    }
    return codings == 1 && chunked;
}

} // namespace

std::optional<std::string> HeaderFault(const http::fields& header, unsigned version) {
    if (!AcceptableTransferCoding(header)) {
        return "the only transfer coding accepted is chunked";
    }
    // HTTP/1.1 requires exactly one Host (it may be empty); two could name two different sites.
    const auto hosts = header.count(http::field::host);
    if (hosts > 1 || (hosts == 0 && version >= 11)) {
        return "an HTTP/1.1 request needs exactly one Host header";
    }
    return std::nullopt;
}

} // namespace zeroin::server
