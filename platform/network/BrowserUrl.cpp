// URLs split by the browser's own parser, the one its fetch uses.
#include "platform/data/Json.hpp"
#include "platform/network/UrlParts.hpp"

#include <cstdlib>
#include <emscripten.h>
#include <memory>

namespace zeroin::platform {

namespace {
// The parts as JSON text in memory the caller frees, or null when the text is no absolute URL.
// clang-format off
EM_JS(char*, zeroin_split_url, (const char* text), {
    var url;
    try {
        url = new URL(UTF8ToString(text));
    } catch (notAUrl) {
        return 0;
    }
    var parts = JSON.stringify({
        scheme: url.protocol.slice(0, -1),
        host: url.hostname,
        port: url.port,
        path: url.pathname,
        hasCredentials: url.username.length > 0 || url.password.length > 0,
        hasQuery: url.href.indexOf("?") >= 0,
        hasFragment: url.href.indexOf("#") >= 0
    });
    var size = lengthBytesUTF8(parts) + 1;
    var memory = _malloc(size);
    stringToUTF8(parts, memory, size);
    return memory;
});
// clang-format on

struct Freed {
    void operator()(char* text) const { std::free(text); }
};
} // namespace

std::optional<UrlParts> SplitUrl(std::string_view text) {
    const std::unique_ptr<char, Freed> split(zeroin_split_url(std::string(text).c_str()));
    if (!split) {
        return std::nullopt;
    }
    const auto json = Json::parse(split.get());
    UrlParts parts;
    parts.scheme = json.at("scheme").get<std::string>();
    parts.host = json.at("host").get<std::string>();
    if (auto port = json.at("port").get<std::string>(); !port.empty()) {
        parts.port = std::move(port);
    }
    parts.path = json.at("path").get<std::string>();
    parts.hasCredentials = json.at("hasCredentials").get<bool>();
    parts.hasQuery = json.at("hasQuery").get<bool>();
    parts.hasFragment = json.at("hasFragment").get<bool>();
    return parts;
}

} // namespace zeroin::platform
