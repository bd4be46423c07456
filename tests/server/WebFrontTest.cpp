#include "server/WebFront.hpp"

#include "ServerHarness.hpp"
#include "server/Config.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace zeroin::server {
namespace {

// A web root in a temporary folder, with a file outside it that a link inside points to.
class WebFrontTest : public ::testing::Test {
protected:
    WebFrontTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        base = std::filesystem::temp_directory_path() /
               ("zeroin-web-front-" + std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base / "site" / "sub");
        Write(base / "site" / "index.html", "<!doctype html>");
        Write(base / "site" / "zeroin.js", "game();");
        Write(base / "site" / "a b.txt", "spaced");
        Write(base / "site" / "100%.txt", "percent");
        Write(base / "site" / "zeroin.js.gz", "compressed");
        Write(base / "site" / ".settings", "hidden");
        Write(base / "secret.txt", "outside");
        std::filesystem::create_symlink(base / "secret.txt", base / "site" / "link.txt");
        config.webRoot = (base / "site").string();
        config.allowedOrigins = {"https://play.example.com"};
    }
    ~WebFrontTest() override { std::filesystem::remove_all(base); }

    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    // Builds a new WebFront on each call, so a test can change config first and have it take
    // effect. The origin is left empty.
    std::optional<Response> Get(std::string_view path, std::string_view encodings = "") {
        return WebFront(config).Handle({"GET", path, "", encodings});
    }

    // A GET of the index with conditions and a range: If-None-Match, If-Modified-Since, Range, If-Range.
    Response Conditional(std::string_view ifNoneMatch, std::string_view ifModifiedSince,
                         std::string_view range = "", std::string_view ifRange = "") {
        auto reply = WebFront(config).Handle(
            {"GET", "/index.html", "", "", ifNoneMatch, ifModifiedSince, range, ifRange});
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(Response{});
    }

    // Compares names exactly and returns the first match. An absent header gives an empty string,
    // which is how the tests check that a header was not sent.
    static std::string Header(const Response& response, const std::string& name) {
        for (const auto& [key, value] : response.headers) {
            if (key == name) {
                return value;
            }
        }
        return {};
    }

    std::filesystem::path base;
    ServerConfig config;
};

// The name becomes part of the test's name, so it must be unique among the cases and hold only
// letters, digits or underscores.
struct PathCase {
    const char* name;
    const char* path;
    // Empty when the request is left to the service.
    const char* body;
};

// WebFrontTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WebRootPaths : public WebFrontTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(WebRootPaths, ServeOnlyFilesInsideTheRoot) {
    const auto reply = Get(GetParam().path);
    if (std::string(GetParam().body).empty()) {
        // The message is evaluated only when the expectation fails, which is when reply holds a
        // value to dereference.
        EXPECT_FALSE(reply.has_value()) << reply->body;
    } else {
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, GetParam().body);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebRootPaths,
    ::testing::Values(
        PathCase{"RootIsTheIndex", "/", "<!doctype html>"}, PathCase{"AFile", "/zeroin.js", "game();"},
        PathCase{"DotsThatStayInside", "/sub/../zeroin.js", "game();"},
        PathCase{"DotsThatLeave", "/../secret.txt", ""}, PathCase{"ALinkOutOfTheRoot", "/link.txt", ""},
        PathCase{"AHiddenFile", "/.settings", ""}, PathCase{"AFolder", "/sub", ""},
        PathCase{"AMissingFile", "/nothing.js", ""}, PathCase{"TheServiceHealth", "/health", ""},
        PathCase{"TheMetrics", "/metrics", ""}, PathCase{"AnEscapedSpace", "/a%20b.txt", "spaced"},
        PathCase{"AnEscapedPercent", "/100%25.txt", "percent"},
        PathCase{"EscapedLetters", "/%7aeroin.%6A%73", "game();"},
        PathCase{"EscapedDotsThatLeave", "/%2e%2e/secret.txt", ""},
        PathCase{"EscapedDotsAfterAFolder", "/sub/%2E%2E/%2e%2e/secret.txt", ""},
        PathCase{"AnEscapedSlash", "/sub%2f..%2f..%2fsecret.txt", ""},
        PathCase{"AnEscapedSlashInside", "/sub%2F..%2Fzeroin.js", ""},
        PathCase{"AnEscapedHiddenFile", "/%2esettings", ""},
        PathCase{"AnEscapedNul", "/zeroin.js%00.txt", ""}, PathCase{"ABrokenEscape", "/a%2", ""},
        PathCase{"ANonHexEscape", "/a%zzb.txt", ""}, PathCase{"AnUnescapedPercent", "/100%.txt", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebFrontTest, SendsTheCompressedCopyOnlyToWhoTakesGzip) {
    const auto compressed = Get("/zeroin.js", "br, gzip;q=0.8");
    ASSERT_TRUE(compressed.has_value());
    EXPECT_EQ(compressed->body, "compressed");
    EXPECT_EQ(Header(*compressed, "Content-Encoding"), "gzip");
    EXPECT_EQ(compressed->contentType, "text/javascript; charset=utf-8");
    // Coding names compare without case, "x-gzip" is gzip, "*" any coding not named.
    for (const char* taken : {"GZIP", "deflate, x-gzip", "*", "identity;q=0.5, *;q=0.6", "gzip; Q=0.001"}) {
        const auto reply = Get("/zeroin.js", taken);
        ASSERT_TRUE(reply.has_value()) << taken;
        EXPECT_EQ(reply->body, "compressed") << taken;
    }
    for (const char* refused : {"", "br", "gzip;q=0", "gzip;q=0.000", "*;q=0", "gzip;q=x", "gzipped"}) {
        const auto plain = Get("/zeroin.js", refused);
        ASSERT_TRUE(plain.has_value()) << refused;
        EXPECT_EQ(plain->body, "game();") << refused;
        EXPECT_EQ(Header(*plain, "Content-Encoding"), "") << refused;
    }
}

TEST_F(WebFrontTest, AValidatedCopyIsNotSentAgain) {
    const auto first = Get("/index.html");
    ASSERT_TRUE(first.has_value());
    const auto etag = Header(*first, "ETag");
    const auto modified = Header(*first, "Last-Modified");
    ASSERT_FALSE(etag.empty());
    ASSERT_NE(modified.find(" GMT"), std::string::npos) << modified;
    EXPECT_EQ(Header(*first, "Cache-Control"), "no-cache");
    // The compressed copy is another representation: a cache must not mix their tags.
    EXPECT_NE(Header(*Get("/zeroin.js", "gzip"), "ETag"), Header(*Get("/zeroin.js"), "ETag"));

    struct Case {
        std::string ifNoneMatch;
        std::string ifModifiedSince;
        int status;
    };
    const Case cases[] = {
        {etag, "", 304},
        {"W/" + etag, "", 304},
        {"\"other\", " + etag, "", 304},
        {"*", "", 304},
        {"\"other\"", "", 200},
        {"", modified, 304},
        {"", "Sun, 06 Nov 1994 08:49:37 GMT", 200},
        {"", "yesterday", 200},
        // If-None-Match decides when both are there.
        {"\"other\"", modified, 200},
    };
    for (const auto& c : cases) {
        const auto reply = Conditional(c.ifNoneMatch, c.ifModifiedSince);
        EXPECT_EQ(reply.status, c.status) << c.ifNoneMatch << " / " << c.ifModifiedSince;
        if (c.status == 304) {
            EXPECT_EQ(reply.body, "");
            EXPECT_EQ(Header(reply, "ETag"), etag);
        } else {
            EXPECT_EQ(reply.body, "<!doctype html>");
        }
    }
}

TEST_F(WebFrontTest, ARangeIsSentAsAPart) {
    const auto etag = Header(*Get("/index.html"), "ETag");
    struct Case {
        std::string range;
        std::string ifRange;
        int status;
        std::string body;
        std::string contentRange;
    };
    const Case cases[] = {
        {"bytes=0-3", "", 206, "<!do", "bytes 0-3/15"},
        {"bytes=11-", "", 206, "tml>", "bytes 11-14/15"},
        {"bytes=-4", "", 206, "tml>", "bytes 11-14/15"},
        {"bytes=10-99", "", 206, "html>", "bytes 10-14/15"},
        {"bytes=-99", "", 206, "<!doctype html>", "bytes 0-14/15"},
        {"bytes=15-", "", 416, "", "bytes */15"},
        {"bytes=-0", "", 416, "", "bytes */15"},
        // Not one byte range: the whole file, as if none was asked.
        {"bytes=0-1,4-5", "", 200, "<!doctype html>", ""},
        {"bytes=5-2", "", 200, "<!doctype html>", ""},
        {"lines=1-2", "", 200, "<!doctype html>", ""},
        // A range of a copy that has changed since is the whole new file.
        {"bytes=0-3", etag, 206, "<!do", "bytes 0-3/15"},
        {"bytes=0-3", "\"older\"", 200, "<!doctype html>", ""},
    };
    for (const auto& c : cases) {
        const auto reply = Conditional("", "", c.range, c.ifRange);
        EXPECT_EQ(reply.status, c.status) << c.range << " " << c.ifRange;
        EXPECT_EQ(reply.body, c.body) << c.range << " " << c.ifRange;
        EXPECT_EQ(Header(reply, "Content-Range"), c.contentRange) << c.range << " " << c.ifRange;
    }
}

TEST_F(WebFrontTest, ANameWithItsContentsHashIsCachedForGood) {
    Write(base / "site" / "zeroin.3f9a0c1d.wasm", "wasm");
    Write(base / "site" / "zeroin.notahash.wasm", "wasm");
    EXPECT_EQ(Header(*Get("/zeroin.3f9a0c1d.wasm"), "Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(Header(*Get("/zeroin.notahash.wasm"), "Cache-Control"), "no-cache");
    EXPECT_EQ(Header(*Get("/zeroin.js"), "Cache-Control"), "no-cache");
}

TEST_F(WebFrontTest, BrotliWhereTheBrowserTakesIt) {
    Write(base / "site" / "zeroin.js.br", "brotli");
    const std::pair<const char*, const char*> cases[] = {{"gzip, deflate, br", "brotli"},
                                                         {"br;q=0.5, gzip", "compressed"},
                                                         {"BR", "brotli"},
                                                         {"gzip", "compressed"}};
    for (const auto& [encodings, body] : cases) {
        EXPECT_EQ(Get("/zeroin.js", encodings)->body, body) << encodings;
    }
    EXPECT_EQ(Header(*Get("/zeroin.js", "br"), "Content-Encoding"), "br");
}

TEST_F(WebFrontTest, AnswersPreflightsOfTheConfiguredOriginsOnly) {
    const WebFront front(config);
    auto allowed = front.Handle({"OPTIONS", "/v1/authenticate", "https://play.example.com", ""});
    ASSERT_TRUE(allowed.has_value());
    EXPECT_EQ(allowed->status, 204);
    EXPECT_EQ(Header(*allowed, "Access-Control-Allow-Headers"), "Authorization, Content-Type, Accept");
    // AllowOrigin changes the reply in place, so the origin header is looked up only after this
    // call.
    front.AllowOrigin("https://play.example.com", *allowed);
    EXPECT_EQ(Header(*allowed, "Access-Control-Allow-Origin"), "https://play.example.com");

    // The configured origin is a prefix of this one, so the comparison must cover the whole
    // string. The refusal is a reply of its own, 403, and is not passed on to the service.
    auto refused = front.Handle({"OPTIONS", "/v1/authenticate", "https://play.example.com.evil", ""});
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 403);
    front.AllowOrigin("https://play.example.com.evil", *refused);
    EXPECT_EQ(Header(*refused, "Access-Control-Allow-Origin"), "");

    // Without an Origin it is no preflight, and a POST is always the service's.
    EXPECT_FALSE(front.Handle({"OPTIONS", "/v1/authenticate", "", ""}).has_value());
    EXPECT_FALSE(front.Handle({"POST", "/v1/authenticate", "https://play.example.com", ""}).has_value());
}

TEST_F(WebFrontTest, WithoutAWebRootNothingIsServed) {
    config.webRoot.clear();
    EXPECT_FALSE(Get("/").has_value());
    config.webRoot = (base / "missing").string();
    // A root that is set but does not exist fails on construction, before any request, unlike an
    // empty one, which just turns file serving off.
    EXPECT_THROW(WebFront front(config), ConfigError);
}

TEST(WebFrontConfig, OriginsAndTheRootComeFromFlagsAndTheFile) {
    ServerConfig fromFile;
    ApplyConfigText(fromFile, R"({"allowedOrigins": ["https://a.example"], "webRoot": "/srv/zeroin"})");
    EXPECT_EQ(fromFile.allowedOrigins, std::vector<std::string>{"https://a.example"});
    EXPECT_EQ(fromFile.webRoot, "/srv/zeroin");
    // A single origin still has to be written as a list; a bare string is a config error.
    EXPECT_THROW(ApplyConfigText(fromFile, R"({"allowedOrigins": "https://a.example"})"), ConfigError);

    // Repeating the flag adds an origin and keeps the order given, rather than replacing the
    // earlier one.
    const auto flags = ParseCommandLine(
        {"--allow-origin", "https://a.example", "--allow-origin", "https://b.example", "--web-root", "site"});
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(flags->allowedOrigins, (std::vector<std::string>{"https://a.example", "https://b.example"}));
    EXPECT_EQ(flags->webRoot, "site");
}

// Over the socket: the real server passes a browser's conditions and range through to its web root.
TEST(WebFrontOverHttp, ARevalidationIsAnsweredNotModifiedAndARangeInPart) {
    const testing::TempDir site;
    std::ofstream(site.Path() / "index.html", std::ios::binary) << "<!doctype html>";
    const testing::TestDatabase database(testing::TestDatabase::Kind::Sqlite);
    testing::ServerProcess server(database.Url(), {"--web-root", site.Path().string()});
    const auto ask = [&server](const std::string& headers) {
        testing::RawConnection connection(server.Port());
        connection.Send("GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n");
        return connection.ReadUntilClosed(10);
    };
    const auto first = ask("");
    ASSERT_EQ(first.rfind("HTTP/1.1 200", 0), 0U) << first;
    const auto at = first.find("ETag: ");
    ASSERT_NE(at, std::string::npos) << first;
    const auto etag = first.substr(at + 6, first.find("\r\n", at) - at - 6);

    const auto revalidated = ask("If-None-Match: " + etag + "\r\n");
    EXPECT_EQ(revalidated.rfind("HTTP/1.1 304", 0), 0U) << revalidated;
    EXPECT_EQ(revalidated.find("Content-Length"), std::string::npos) << revalidated;
    EXPECT_TRUE(revalidated.ends_with("\r\n\r\n")) << revalidated;

    const auto part = ask("Range: bytes=2-8\r\n");
    EXPECT_EQ(part.rfind("HTTP/1.1 206", 0), 0U) << part;
    EXPECT_NE(part.find("Content-Range: bytes 2-8/15\r\n"), std::string::npos) << part;
    EXPECT_TRUE(part.ends_with("\r\n\r\ndoctype")) << part;
}

} // namespace
} // namespace zeroin::server
