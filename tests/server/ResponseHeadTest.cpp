/*
 * Compares the head that WriteResponseHead produces with the bytes Boost.Beast writes for the same
 * Response, over a list of replies, each with and without closing and with and without HEAD.
 * BeastWrites builds the reference; the test appends the body itself when the reply is not for
 * HEAD. Whole strings are compared, so a difference in field order, spelling or spacing fails.
 */
#include "server/ResponseHead.hpp"

#include <boost/beast/http.hpp>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zeroin::server {
namespace {

namespace http = boost::beast::http;

// The reply as Beast's own message and serializer write it, field by field as the server used to set it.
std::string BeastWrites(const Response& response, bool closes, bool head) {
    http::response<http::string_body> out(static_cast<http::status>(response.status), 11);
    out.set(http::field::server, "zeroin-server");
    out.set(http::field::content_type, response.contentType);
    // These come after the two fixed fields, so a reply's own "Server" or "content-type" replaces
    // the value set above.
    for (const auto& [name, value] : response.headers) {
        out.set(name, value);
    }
    out.keep_alive(!closes);
    // A HEAD reply states the length of a body it does not carry. With the body left empty,
    // prepare_payload() would state 0.
    if (head) {
        out.content_length(response.body.size());
    } else {
        out.body() = response.body;
        out.prepare_payload();
    }
    std::ostringstream bytes;
    bytes << out;
    return bytes.str();
}

TEST(ResponseHead, IsByteForByteWhatBeastWrites) {
    const std::vector<Response> replies = {
        {200, R"({"status":"ok"})", "application/json", {}},
        {200, "", "application/json", {}},
        {204,
         "",
         "application/json",
         {{"Access-Control-Allow-Origin", "https://play.example"},
          {"Vary", "Origin"},
          {"Access-Control-Allow-Methods", "GET, POST"}}},
        {429, R"({"error":{}})", "application/json", {{"Retry-After", "1"}}},
        {200,
         std::string(70000, 'x'),
         "text/html; charset=utf-8",
         {{"Cache-Control", "no-cache"}, {"Content-Encoding", "gzip"}, {"Vary", "Accept-Encoding"}}},
        // Named twice: the later one replaces the earlier and moves to the end, as Beast's set() does.
        {200,
         "{}",
         "application/json",
         {{"Vary", "Origin"}, {"Cache-Control", "no-cache"}, {"vary", "Accept"}}},
        {200, "{}", "application/json", {{"content-type", "text/plain"}, {"Server", "other"}}},
        {200, "{}", "application/json", {{"X-Padded", "  value\t "}, {"X-Blank", "   "}}},
        {404, "{}", "application/json", {}},
        {413, "{}", "application/json", {}},
        {431, "{}", "application/json", {}},
        {500, "{}", "application/json", {}},
        {503, "{}", "application/json", {}},
        {299, "{}", "application/json", {}},
    };
    for (const auto& reply : replies) {
        for (const bool closes : {false, true}) {
            for (const bool head : {false, true}) {
                // Starts non-empty so that a writer that appended instead of replacing would fail.
                std::string written = "stale bytes of an earlier reply";
                // The writer is not told about HEAD: the same head must serve both cases, with
                // just the body left off.
                WriteResponseHead(written, reply, closes);
                if (!head) {
                    written += reply.body;
                }
                EXPECT_EQ(written, BeastWrites(reply, closes, head))
                    << "status " << reply.status << (closes ? ", closing" : "") << (head ? ", HEAD" : "");
            }
        }
    }
}

} // namespace
} // namespace zeroin::server
