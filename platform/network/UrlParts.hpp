#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeroin::platform {

// An absolute URL split by the platform's URL parser (libcurl's, or the browser's in the web build).
struct UrlParts {
    std::string scheme;
    std::string host;
    std::optional<std::string> port;
    std::string path;
    bool hasCredentials = false;
    bool hasQuery = false;
    bool hasFragment = false;
};

// Nothing when the text is not an absolute URL.
std::optional<UrlParts> SplitUrl(std::string_view text);

} // namespace zeroin::platform
