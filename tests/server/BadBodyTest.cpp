#include "ServerFixture.hpp"

#include <sstream>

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

// Text, a NUL byte, more text.
std::string Nul(const std::string& before, const std::string& after) {
    return before + std::string(1, '\0') + after;
}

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
        {"huge", "/v1/register", std::string(std::size_t{600} * 1024, ' '), 413, "BODY_TOO_LARGE"},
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
        {"nul after the value", "/v1/register",
         Nul(R"({"userName":"nul@example.com","password":"12345678",)"
             R"("displayName":"N"})",
             "{}"),
         400, "NOT_JSON"},
        {"nul alone after the value", "/v1/authenticate",
         Nul(R"({"userName":"a@example.com","password":"x"})", ""), 400, "NOT_JSON"},
        {"nul inside a string", "/v1/authenticate",
         Nul(R"({"userName":"a)", R"(@example.com","password":"x"})"), 400, "NOT_JSON"},
        {"bytes after the value", "/v1/register",
         R"({"userName":"tail@example.com","password":"12345678","displayName":"T"}x)", 400, "NOT_JSON"},
        {"escaped nul in a display name", "/v1/register",
         R"({"userName":"nul@example.com","password":"12345678","displayName":"nul\u0000name"})", 400,
         "INVALID_DISPLAY_NAME"},
        {"escaped nul in a quoted address", "/v1/register",
         R"({"userName":"\"a\u0000b\"@example.com","password":"12345678","displayName":"N"})", 400,
         "INVALID_EMAIL"},
        {"escaped nul in a sign-in address", "/v1/authenticate",
         R"({"userName":"\"a\u0000b\"@example.com","password":"12345678"})", 400, "INVALID_EMAIL"},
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
    // None of the refused bodies made an account.
    EXPECT_EQ(SignIn(c, "nul@example.com", "12345678").ErrorCode(), "UNRECOGNISED");
    EXPECT_EQ(SignIn(c, "tail@example.com", "12345678").ErrorCode(), "UNRECOGNISED");
}

// Both databases keep keys whole: a key with a NUL is refused, not shortened onto another key.
TEST_P(ServerTest, NulInADataKeyIsRefusedAndOverwritesNothing) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com");
    ASSERT_EQ(Event(c, ann.token, "SAVEJSONDATA_PLAYER", {{"KEY", "GameData"}, {"DATA", {{"v", 1}}}}).status,
              200);
    const auto evil = Event(c, ann.token, "SAVEJSONDATA_PLAYER",
                            {{"KEY", std::string("GameData\0evil", 13)}, {"DATA", {{"v", 2}}}});
    EXPECT_EQ(evil.status, 400) << evil.body;
    EXPECT_EQ(evil.ErrorCode(), "INVALID_KEY");
    const auto load = Event(c, ann.token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}});
    EXPECT_EQ(load.json["scriptData"]["GameData"], (json{{"v", 1}})) << load.body;
    EXPECT_EQ(
        Event(c, ann.token, "LOADJSONDATA_PLAYER", {{"KEY", std::string("GameData\0evil", 13)}}).ErrorCode(),
        "INVALID_KEY");
}

// A transfer coding other than a lone "chunked" would let the body be read as a request of its own:
// it is refused and the connection closed, so the smuggled request is never served.
TEST_P(ServerTest, TransferCodingsOtherThanChunkedAreRefusedAndCloseTheConnection) {
    auto& c = Start();
    const std::string smuggled = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
    for (const char* coding :
         {"gzip", "gzip, chunked", "chunked, gzip", "identity", "chunked\r\nTransfer-Encoding: gzip"}) {
        RawConnection raw(server->Port());
        raw.Send(std::string("POST /v1/authenticate HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: ") + coding +
                 "\r\n\r\n" + smuggled);
        bool closed = false;
        const auto replies = raw.ReadUntilClosed(10, &closed);
        EXPECT_TRUE(closed) << coding;
        EXPECT_EQ(replies.rfind("HTTP/1.1 400", 0), 0u) << coding << ": " << replies;
        EXPECT_NE(replies.find("BAD_HTTP"), std::string::npos) << coding << ": " << replies;
        EXPECT_EQ(replies.find("\nHTTP/1.1 "), std::string::npos) << coding << ": " << replies;
        EXPECT_EQ(replies.find("zeroin_requests_total"), std::string::npos) << coding;
    }
    // Plain chunked bodies are read as the body they frame.
    RawConnection chunked(server->Port());
    const std::string body = R"({"leaderboardShortCode":"LEADERBOARD_CLASSIC","entryCount":5})";
    std::ostringstream size;
    size << std::hex << body.size();
    chunked.Send("POST /v1/leaderboard/top HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                 "Connection: close\r\n\r\n" +
                 size.str() + "\r\n" + body + "\r\n0\r\n\r\n");
    const auto reply = chunked.ReadUntilClosed(10);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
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

struct HostCase {
    const char* name;
    std::string request;
    int status;
};

// HTTP/1.1 needs exactly one Host header; HTTP/1.0 may go without. A refused request closes its
// connection, so nothing sent after it on the same connection is served.
TEST(ServerHttp, ARequestNeedsExactlyOneHost) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url());
    const HostCase cases[] = {
        {"no Host", "GET /health HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET /health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"the same Host twice", "GET /health HTTP/1.1\r\nHost: a\r\nhost: a\r\n\r\n", 400},
        {"HTTP/1.0 with none", "GET /health HTTP/1.0\r\n\r\n", 200},
        {"HTTP/1.0 with two", "GET /health HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"an empty Host", "GET /health HTTP/1.1\r\nHost:\r\n\r\n", 200},
        {"one Host in lower case", "GET /health HTTP/1.1\r\nhost: x\r\n\r\n", 200},
    };
    for (const auto& given : cases) {
        RawConnection raw(server.Port());
        raw.Send(given.request + "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const auto replies = raw.ReadUntilClosed(10);
        EXPECT_EQ(replies.rfind("HTTP/1.1 " + std::to_string(given.status), 0), 0u)
            << given.name << ": " << replies;
        if (given.status == 400) {
            EXPECT_NE(replies.find("BAD_HTTP"), std::string::npos) << given.name << ": " << replies;
            EXPECT_EQ(replies.find("zeroin_requests_total"), std::string::npos) << given.name;
        }
    }
}

// A chunk's size line (with its extensions) is held to about the header limit, as is the trailer:
// an endless one is refused long before its end instead of being read into memory.
TEST(ServerHttp, ChunkLinesAndTrailersAreBounded) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url());
    const std::string head =
        "POST /v1/leaderboard/top HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string body = R"({"leaderboardShortCode":"LEADERBOARD_CLASSIC","entryCount":5})";
    std::ostringstream size;
    size << std::hex << body.size();
    const std::string endless(64 * 1024, 'a');
    const std::pair<const char*, std::string> refused[] = {
        {"an endless extension", head + "5;" + endless},
        {"an endless extension value", head + size.str() + ";name=" + endless},
        {"an endless trailer", head + size.str() + "\r\n" + body + "\r\n0\r\nX-Trailer: " + endless},
    };
    for (const auto& [name, bytes] : refused) {
        RawConnection raw(server.Port());
        raw.Send(bytes);
        bool closed = false;
        const auto reply = raw.ReadUntilClosed(5, &closed);
        EXPECT_TRUE(closed) << name;
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << name << ": " << reply;
        EXPECT_NE(reply.find("BAD_HTTP"), std::string::npos) << name << ": " << reply;
    }
    // Extensions of a sensible length are still read past.
    RawConnection fine(server.Port());
    fine.Send(head.substr(0, head.size() - 2) + "Connection: close\r\n\r\n" + size.str() +
              ";name=\"value\"\r\n" + body + "\r\n0;last\r\n\r\n");
    const auto reply = fine.ReadUntilClosed(10);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
}

} // namespace
} // namespace zeroin::server::testing
