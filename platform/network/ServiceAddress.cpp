/*
 * Turns text into a checked base address and builds request URLs from it. Parse hands the text to
 * SplitUrl, which here reads the parts through libcurl's URL API, then turns down what is not
 * allowed and rebuilds the address from the parts. Url only appends to that base, so the checks
 * run once, in Parse.
 */
#include "platform/network/ServiceAddress.hpp"

#include "platform/network/UrlParts.hpp"

#include <arpa/inet.h>
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif
#include <memory>

namespace zeroin::platform {

// The web build splits URLs with the browser's parser (platform/network/BrowserUrl.cpp).
#ifndef __EMSCRIPTEN__
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// curl_url_get allocates the text, so curl_free must release it; copying is deleted because two
// owners would free it twice.
struct CurlText {
    char* text = nullptr;
    CurlText() = default;
    CurlText(const CurlText&) = delete;
    CurlText& operator=(const CurlText&) = delete;
    ~CurlText() { curl_free(text); }
};

// The part as text; nothing when the address has no such part.
std::optional<std::string> Part(CURLU* url, CURLUPart part) {
    CurlText value;
    if (curl_url_get(url, part, &value.text, 0) != CURLUE_OK || value.text == nullptr) {
        return std::nullopt;
    }
    return std::string(value.text);
}

} // namespace

std::optional<UrlParts> SplitUrl(std::string_view text) {
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const auto scheme = Part(url.get(), CURLUPART_SCHEME);
    const auto host = Part(url.get(), CURLUPART_HOST);
    if (!scheme || !host) {
        return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = *scheme;
    parts.host = *host;
    // With no flags, curl reports a port only when the text names one, not the scheme's default.
    parts.port = Part(url.get(), CURLUPART_PORT);
    parts.path = Part(url.get(), CURLUPART_PATH).value_or("");
    parts.hasCredentials = Part(url.get(), CURLUPART_USER) || Part(url.get(), CURLUPART_PASSWORD);
    parts.hasQuery = Part(url.get(), CURLUPART_QUERY).has_value();
    parts.hasFragment = Part(url.get(), CURLUPART_FRAGMENT).has_value();
    return parts;
}
#endif

namespace {

bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]") {
        return true;
    }
    in_addr address{};
    // inet_pton takes only the dotted quad, so "127.0.0.1.example.com" is not loopback.
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24U) == 127U;
}

} // namespace

std::optional<ServiceAddress> ServiceAddress::Parse(std::string_view text) {
    const auto url = SplitUrl(text);
    if (!url || url->host.empty() || url->hasCredentials || url->hasQuery || url->hasFragment) {
        return std::nullopt;
    }
    const bool tls = url->scheme == "https";
    if (!tls && (url->scheme != "http" || !IsLoopback(url->host))) {
        return std::nullopt;
    }
    std::string base = url->scheme + "://" + url->host;
    if (url->port) {
        base += ":" + *url->port;
    }
    std::string path = url->path;
    // Paths given to Url start with a slash, so a trailing one kept here would be doubled: /api/
    // becomes /api, and Url("/login") then ends in /api/login. A bare slash becomes empty.
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return ServiceAddress(base + path, tls);
}

std::string ServiceAddress::Url(std::string_view path) const {
    return base + std::string(path);
}

} // namespace zeroin::platform
