#pragma once

#include "server/Config.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zeroin::server {

struct BodyError {
    int status = 400;
    std::string_view code; // one of protocol/ErrorCodes.hpp
    std::string message;
};

struct ParsedBody {
    bool ok = false;
    nlohmann::json value;
    BodyError error;
};

// Parses a request body as one JSON object within the configured limits on size, depth and string length.
// The limits are checked in the same pass that builds the document, before each value is added.
ParsedBody ParseBody(std::string_view body, const Limits& limits);

} // namespace zeroin::server
