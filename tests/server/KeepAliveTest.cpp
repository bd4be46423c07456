#include "ServerFixture.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace zeroin::server::testing {
namespace {

using namespace std::chrono_literals;

std::string Post(const std::string& path, const std::string& body, const std::string& extraHeaders = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + extraHeaders +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

std::string Erased(std::string text, const std::string& part) {
    if (const auto at = text.find(part); at != std::string::npos) {
        text.erase(at, part.size());
    }
    return text;
}

// A connection reuses its buffers from one request to the next: every reply on a kept connection, after
// longer and shorter requests and replies and a HEAD, is byte for byte the reply the same request gets
// alone, whether the requests come in one write or in many small ones.
TEST(ServerKeepAlive, RepliesOnAKeptConnectionAreThoseOfFreshOnes) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url());
    const std::string close = "Connection: close\r\n";
    const std::string longCode(3000, 'Q');
    // Each request is written as it is sent alone: closing its connection.
    const std::vector<std::string> requests = {
        // A long request with a long reply (the unknown code is echoed), then short ones.
        Post("/v1/leaderboard/top", R"({"leaderboardShortCode":")" + longCode + R"(","entryCount":5})",
             close),
        // Bodies in a row: each in the room an earlier one left.
        Post("/v1/leaderboard/top", R"({"leaderboardShortCode":"LEADERBOARD_CLASSIC","entryCount":5})",
             close),
        Post("/v1/leaderboard/top", R"({"leaderboardShortCode":"LEADERBOARD_CLASSIC","entryCount":3})",
             close),
        "GET /health HTTP/1.1\r\nHost: x\r\n" + close + "\r\n",
        "HEAD /health HTTP/1.1\r\nHost: x\r\n" + close + "\r\n",
        Post("/v1/leaderboard/top",
             R"({"leaderboardShortCode":"LEADERBOARD_CLASSIC",)" + std::string(2000, ' ') +
                 R"("entryCount":5})",
             close),
        "GET /health HTTP/1.1\r\nHost: x\r\n" + close + "\r\n",
    };
    std::string pipelined;
    std::string expected;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        RawConnection alone(server.Port());
        alone.Send(requests[i]);
        bool closed = false;
        const auto reply = alone.ReadUntilClosed(10, &closed);
        ASSERT_TRUE(closed) << reply;
        ASSERT_EQ(reply.rfind("HTTP/1.1 ", 0), 0u) << reply;
        const bool last = i + 1 == requests.size();
        pipelined += last ? requests[i] : Erased(requests[i], close);
        expected += last ? reply : Erased(reply, close);
    }
    ASSERT_NE(expected.find(longCode), std::string::npos);

    RawConnection together(server.Port());
    together.Send(pipelined);
    bool closed = false;
    EXPECT_EQ(together.ReadUntilClosed(10, &closed), expected);
    EXPECT_TRUE(closed);

    RawConnection piecemeal(server.Port());
    for (std::size_t at = 0; at < pipelined.size(); at += 61) {
        piecemeal.Send(pipelined.substr(at, 61));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(piecemeal.ReadUntilClosed(10, &closed), expected);
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace zeroin::server::testing
