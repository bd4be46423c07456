#include "ServerFixture.hpp"

namespace zeroin::server::testing {
namespace {

using json = nlohmann::json;

struct BadBody {
    const char* name;
    std::string path;
    std::string body;
    int status;
    std::string code;
};

std::vector<BadBody> Corpus() {
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    const std::string deepObject = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) {
            text += "{\"a\":";
        }
        text += "1";
        text += std::string(40, '}');
        return text;
    }();
    const std::string longString = "{\"userName\":\"" + std::string(9000, 'a') + "\",\"password\":\"x\"}";
    return {
        {"empty", "/v1/authenticate", "", 400, "NOT_JSON"},
        {"not json", "/v1/register", "userName=ann&password=x", 400, "NOT_JSON"},
        {"truncated", "/v1/register", "{\"userName\":\"ann@example.com\"", 400, "NOT_JSON"},
        {"trailing garbage", "/v1/authenticate", "{} {}", 400, "NOT_JSON"},
        {"invalid utf-8", "/v1/register", "{\"userName\":\"\xff\xfe\"}", 400, "NOT_JSON"},
        {"array body", "/v1/authenticate", "[1,2,3]", 400, "NOT_AN_OBJECT"},
        {"string body", "/v1/leaderboard/top", "\"LEADERBOARD_CLASSIC\"", 400, "NOT_AN_OBJECT"},
        {"number user name", "/v1/authenticate", "{\"userName\":5,\"password\":\"x\"}", 400, "BAD_FIELD"},
        {"null password", "/v1/register",
         "{\"userName\":\"ann@example.com\",\"password\":null,\"displayName\":\"A\"}", 400, "BAD_FIELD"},
        {"missing display name", "/v1/register",
         "{\"userName\":\"ann@example.com\",\"password\":\"12345678\"}", 400, "BAD_FIELD"},
        {"deep arrays", "/v1/authenticate", deep, 400, "TOO_DEEP"},
        {"deep objects", "/v1/register", deepObject, 400, "TOO_DEEP"},
        {"long string", "/v1/authenticate", longString, 400, "STRING_TOO_LONG"},
        {"huge", "/v1/register", std::string(300 * 1024, ' '), 413, "BODY_TOO_LARGE"},
        {"sql in address", "/v1/register",
         json{{"userName", "x'); DROP TABLE accounts; --@example.com"},
              {"password", "12345678"},
              {"displayName", "A"}}
             .dump(),
         400, "INVALID_EMAIL"},
        {"sql in sign-in", "/v1/authenticate",
         json{{"userName", "ann@example.com' OR '1'='1"}, {"password", "' OR '1'='1"}}.dump(), 400,
         "INVALID_EMAIL"},
        {"sql in short code", "/v1/leaderboard/top",
         json{{"leaderboardShortCode", "LEADERBOARD_CLASSIC' OR 1=1 --"}, {"entryCount", 5}}.dump(), 400,
         "UNKNOWN_LEADERBOARD"},
        {"event without token", "/v1/event", json{{"eventKey", "SUBMITSCORELEADERBOARD_CLASSIC"}}.dump(), 401,
         "NOT_SIGNED_IN"},
    };
}

TEST_P(ServerTest, BadBodiesGetAClearClientErrorAndStoreNothing) {
    auto& c = Start();
    for (const auto& bad : Corpus()) {
        const auto reply = c.Post(bad.path, bad.body);
        EXPECT_EQ(reply.status, bad.status) << bad.name << ": " << reply.body;
        EXPECT_EQ(reply.ErrorCode(), bad.code) << bad.name << ": " << reply.body;
        EXPECT_TRUE(reply.json["error"]["message"].is_string()) << bad.name;
    }
    // Injection strings are plain values: an address holding one registers as any other would.
    const auto odd = MustRegister(c, "o'brien--@example.com", "'; DROP TABLE scores; --", "Robert'); --");
    EXPECT_EQ(SignIn(c, "o'brien--@example.com", "'; DROP TABLE scores; --").status, 200);
    ASSERT_EQ(Event(c, odd.token, ClassicEvent, {{"SCORE", 1}}).status, 200);
    const auto top = Top(c, Classic, 20);
    ASSERT_EQ(top.json["data"].size(), 1u) << top.body;
    EXPECT_EQ(top.json["data"][0]["userName"], "Robert'); --");
    EXPECT_EQ(c.Get("/health").status, 200);
}

TEST_P(ServerTest, MalformedHttpIsAnsweredAndTheServerCarriesOn) {
    auto& c = Start();
    const auto garbage = c.Raw("THIS IS NOT HTTP\r\n\r\n");
    EXPECT_EQ(garbage.status, 400);
    EXPECT_EQ(garbage.ErrorCode(), "BAD_HTTP");
    const auto hugeHeader =
        c.Raw("GET /health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n");
    EXPECT_EQ(hugeHeader.status, 431);
    const auto declaredHuge =
        c.Raw("POST /v1/register HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\n{}");
    EXPECT_EQ(declaredHuge.status, 413);
    EXPECT_EQ(c.Get("/health").status, 200);
}

} // namespace
} // namespace zeroin::server::testing
