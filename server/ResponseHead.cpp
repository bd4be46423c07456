#include "server/ResponseHead.hpp"

#include <array>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/status.hpp>
#include <string_view>

namespace zeroin::server {

namespace {

std::string_view Trimmed(std::string_view value) {
    const auto first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // The last search cannot miss, since a non-blank was found above: for " ab " first is 1 and
    // the last is 2, so 2 characters stay.
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return boost::beast::iequals({a.data(), a.size()}, {b.data(), b.size()});
}

void AppendField(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(": ").append(Trimmed(value)).append("\r\n");
}

} // namespace

void WriteResponseHead(std::string& out, const Response& response, bool closes) {
    namespace http = boost::beast::http;
    out.clear();
    out.append("HTTP/1.1 ").append(std::to_string(response.status)).push_back(' ');
    const auto reason = http::obsolete_reason(static_cast<http::status>(response.status));
    out.append(reason.data(), reason.size()).append("\r\n");
    const auto& extra = response.headers;
    const auto namedLater = [&extra](std::string_view name, std::size_t from) {
        for (std::size_t i = from; i < extra.size(); ++i) {
            if (SameName(name, extra[i].first)) {
                return true;
            }
        }
        return false;
    };
    const std::array<std::pair<std::string_view, std::string_view>, 2> fixed = {
        {{"Server", "zeroin-server"}, {"Content-Type", response.contentType}}};
    for (const auto& [name, value] : fixed) {
        if (!namedLater(name, 0)) {
            AppendField(out, name, value);
        }
    }
    for (std::size_t i = 0; i < extra.size(); ++i) {
        if (!namedLater(extra[i].first, i + 1)) {
            AppendField(out, extra[i].first, extra[i].second);
        }
    }
    if (closes) {
        AppendField(out, "Connection", "close");
    }
    // A 304 has no content, and a length there would claim the file's own is 0 (a 204 keeps the 0 that
    // Beast writes, which clients take as no content).
    if (response.status != 304) {
        AppendField(out, "Content-Length", std::to_string(response.body.size()));
    }
    out.append("\r\n");
}

} // namespace zeroin::server
