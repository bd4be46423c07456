#pragma once

#include "server/Config.hpp"
#include "server/GameService.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zeroin::server {

// What a browser needs beside the protocol: the web build's static files from the web root, and CORS
// for the configured origins, so that a page served from elsewhere may call the service.
class WebFront {
public:
    struct Asked {
        std::string_view method;
        std::string_view path;
        // The request's Origin and Accept-Encoding headers, empty when absent.
        std::string_view origin;
        std::string_view acceptEncoding;
        // Its conditions and range for a file: If-None-Match, If-Modified-Since, Range, If-Range.
        std::string_view ifNoneMatch = {};
        std::string_view ifModifiedSince = {};
        std::string_view range = {};
        std::string_view ifRange = {};
    };

    explicit WebFront(const ServerConfig& config);

    // The reply to a CORS preflight or to a GET or HEAD of a file in the web root; nothing for the
    // requests that are the service's. Reads files: call it off the network threads.
    std::optional<Response> Handle(const Asked& asked) const;

    // Whether Handle() may answer the request: when not, it is the service's.
    bool MayHandle(const Asked& asked) const;

    // Lets an allowed origin read the reply.
    void AllowOrigin(std::string_view origin, Response& response) const;

private:
    bool IsAllowed(std::string_view origin) const;
    std::optional<Response> StaticFile(const Asked& asked) const;
    std::optional<Response> FileReply(const Asked& asked, const std::filesystem::path& file) const;

    const ServerConfig& config;
    std::optional<std::filesystem::path> root;
};

} // namespace zeroin::server
