#include "server/WebFront.hpp"

#include "protocol/Requests.hpp"
#include "server/StaticFileRules.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace zeroin::server {

namespace {

// The match is case-sensitive and sees only the last extension: "app.min.js" gives ".js", while
// "LOGO.PNG" falls through to the generic byte-stream type.
std::string ContentType(const std::filesystem::path& file) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const auto extension = file.extension().string();
    for (const auto& [name, type] : types) {
        if (extension == name) {
            return type;
        }
    }
    return "application/octet-stream";
}

// The paths that are the service's even with a web root: the liveness probe and the metrics.
bool IsServicePath(std::string_view path) {
    using protocol::Route;
    return path == protocol::RequestOf(Route::Health).path ||
           path == protocol::RequestOf(Route::Metrics).path;
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file gives an empty string, not nullopt: inserting no characters sets the stream's
    // failbit, but str() still works.
    return std::move(bytes).str();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The path with its %XX escapes decoded; nothing for a broken escape, and for an escaped "/" or NUL,
// which name no file of the root (and could hide a way out of it from the checks after decoding).
std::optional<std::string> PercentDecoded(std::string_view path) {
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded += path[i];
            continue;
        }
        const int high = i + 2 < path.size() ? HexDigit(path[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(path[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        const auto c = static_cast<char>(high * 16 + low);
        if (c == '/' || c == '\0') {
            return std::nullopt;
        }
        decoded += c;
        i += 2;
    }
    return decoded;
}

} // namespace

WebFront::WebFront(const ServerConfig& config) : config(config) {
    if (!config.webRoot.empty()) {
        std::error_code error;
        auto canonical = std::filesystem::canonical(config.webRoot, error);
        if (error || !std::filesystem::is_directory(canonical)) {
            throw ConfigError("the web root " + config.webRoot + " is not a folder");
        }
        // Kept in canonical form because StaticFile compares it, component by component, with
        // canonical file paths. Without a configured web root it stays empty and only preflights
        // are answered.
        root = std::move(canonical);
    }
}

bool WebFront::IsAllowed(std::string_view origin) const {
    // The whole origin must match, scheme and port included. An absent header arrives as an empty
    // string and is never allowed.
    return !origin.empty() && std::find(config.allowedOrigins.begin(), config.allowedOrigins.end(), origin) !=
                                  config.allowedOrigins.end();
}

void WebFront::AllowOrigin(std::string_view origin, Response& response) const {
    if (IsAllowed(origin)) {
        response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
        // The reply names one origin, so a shared cache must not hand it to a page from another.
        response.headers.emplace_back("Vary", "Origin");
    }
}

bool WebFront::MayHandle(const Asked& asked) const {
    if (asked.method == "OPTIONS" && !asked.origin.empty()) {
        return true;
    }
    // True is no promise of a reply: Handle still returns nothing when the path names no servable
    // file.
    return root && (asked.method == "GET" || asked.method == "HEAD") && !IsServicePath(asked.path);
}

std::optional<Response> WebFront::Handle(const Asked& asked) const {
    if (asked.method == "OPTIONS" && !asked.origin.empty()) {
        Response response;
        response.contentType = "text/plain";
        if (!IsAllowed(asked.origin)) {
            response.status = 403;
            return response;
        }
        // The caller lets the origin read it, as every other reply.
        response.status = 204;
        response.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
        response.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept");
        // Browsers may reuse the preflight's answer for 600 seconds, so a changed origin list can
        // take ten minutes to reach them.
        response.headers.emplace_back("Access-Control-Max-Age", "600");
        return response;
    }
    if (root && (asked.method == "GET" || asked.method == "HEAD")) {
        // HEAD gets the same reply as GET, body included.
        return StaticFile(asked);
    }
    return std::nullopt;
}

std::optional<Response> WebFront::StaticFile(const Asked& asked) const {
    // The service's own paths are never files.
    if (IsServicePath(asked.path) || asked.path.empty() || asked.path.front() != '/') {
        return std::nullopt;
    }
    const auto decoded = PercentDecoded(asked.path.substr(1));
    if (!decoded) {
        return std::nullopt;
    }
    std::filesystem::path relative = std::filesystem::path(*decoded).lexically_normal();
    if (relative.empty() || relative == ".") {
        relative = "index.html";
    }
    for (const auto& part : relative) {
        if (part == ".." || part.string().starts_with('.')) {
            return std::nullopt; // no way out of the root, and no hidden files
        }
    }
    std::error_code error;
    const auto file = std::filesystem::canonical(*root / relative, error);
    // canonical follows links: what it names must still lie inside the root.
    const auto [rootEnd, fileAt] = std::mismatch(root->begin(), root->end(), file.begin(), file.end());
    if (error || rootEnd != root->end() || !std::filesystem::is_regular_file(file)) {
        return std::nullopt;
    }
    return FileReply(asked, file);
}

namespace {

// One file as sent: the copy the coding picks, its validators and the headers every reply of it has.
struct Representation {
    std::filesystem::path sent;
    std::string etag;
    std::time_t modified = 0;
    Response head;
};

std::optional<Representation> Represent(const WebFront::Asked& asked, const std::filesystem::path& file) {
    // A copy compressed when the build was made, where the browser takes it.
    const auto sibling = [&file](const char* suffix) {
        auto path = file;
        path += suffix;
        return std::filesystem::is_regular_file(path) ? std::optional(path) : std::nullopt;
    };
    const auto gzip = sibling(".gz");
    const auto brotli = sibling(".br");
    const auto coding = ChooseCoding(asked.acceptEncoding, gzip.has_value(), brotli.has_value());
    Representation shown;
    shown.sent = coding == Coding::Brotli ? *brotli : coding == Coding::Gzip ? *gzip : file;
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file, error);
    const auto length = std::filesystem::file_size(shown.sent, error);
    if (error) {
        return std::nullopt;
    }
    shown.modified =
        static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::file_clock::to_sys(modified).time_since_epoch())
                                     .count());
    // Strong, and one per coding: a cache must not answer a gzip request with the plain bytes' tag.
    const char* codingName = coding == Coding::Brotli ? "br" : coding == Coding::Gzip ? "gzip" : "";
    std::ostringstream etag;
    etag << '"' << std::hex << length << '-'
         << std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count()
         << (*codingName != '\0' ? "-" : "") << codingName << '"';
    shown.etag = etag.str();

    auto& head = shown.head;
    head.contentType = ContentType(file);
    // A name with its content's hash never changes its bytes; any other may, and is checked every time.
    head.headers.emplace_back("Cache-Control", IsContentAddressed(file.filename().string())
                                                   ? "public, max-age=31536000, immutable"
                                                   : "no-cache");
    head.headers.emplace_back("ETag", shown.etag);
    head.headers.emplace_back("Last-Modified", HttpDate(shown.modified));
    head.headers.emplace_back("Vary", "Accept-Encoding");
    head.headers.emplace_back("Accept-Ranges", "bytes");
    if (*codingName != '\0') {
        head.headers.emplace_back("Content-Encoding", codingName);
    }
    return shown;
}

// If-None-Match wins over If-Modified-Since; a date that is not one is ignored.
bool ClientHasIt(const WebFront::Asked& asked, const Representation& shown) {
    if (!asked.ifNoneMatch.empty()) {
        return NoneMatchNames(asked.ifNoneMatch, shown.etag);
    }
    const auto since = ParseHttpDate(asked.ifModifiedSince);
    return since && shown.modified <= *since;
}

// The part of the body a Range asks for, of what has not changed since the client's copy (If-Range, by
// the strong tag or the date); the whole body otherwise.
void ApplyRange(const WebFront::Asked& asked, const Representation& shown, Response& response) {
    const bool applies = asked.ifRange.empty() || asked.ifRange == shown.etag ||
                         ParseHttpDate(asked.ifRange) == shown.modified;
    const auto total = std::to_string(response.body.size());
    const auto range =
        asked.range.empty() || !applies ? RangeAnswer{} : AnswerRange(asked.range, response.body.size());
    if (range.kind == RangeAnswer::Kind::Unsatisfiable) {
        response.status = 416;
        response.headers.emplace_back("Content-Range", "bytes */" + total);
        response.body.clear();
    } else if (range.kind == RangeAnswer::Kind::Part) {
        response.status = 206;
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.range.first) + "-" +
                                                           std::to_string(range.range.last) + "/" + total);
        response.body = response.body.substr(range.range.first, range.range.last - range.range.first + 1);
    }
}

} // namespace

std::optional<Response> WebFront::FileReply(const Asked& asked, const std::filesystem::path& file) const {
    auto shown = Represent(asked, file);
    if (!shown) {
        return std::nullopt;
    }
    Response response = std::move(shown->head);
    if (ClientHasIt(asked, *shown)) {
        response.status = 304;
        return response;
    }
    auto body = ReadWhole(shown->sent);
    if (!body) {
        return std::nullopt;
    }
    response.body = std::move(*body);
    ApplyRange(asked, *shown, response);
    return response;
}

} // namespace zeroin::server
