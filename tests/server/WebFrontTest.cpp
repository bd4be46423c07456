#include "server/WebFront.hpp"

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

    std::optional<Response> Get(std::string_view path, std::string_view encodings = "") {
        return WebFront(config).Handle({"GET", path, "", encodings});
    }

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

struct PathCase {
    const char* name;
    const char* path;
    // Empty when the request is left to the service.
    const char* body;
};

class WebRootPaths : public WebFrontTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(WebRootPaths, ServeOnlyFilesInsideTheRoot) {
    const auto reply = Get(GetParam().path);
    if (std::string(GetParam().body).empty()) {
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
    for (const char* refused : {"", "br", "gzip;q=0", "deflate, x-gzip"}) {
        const auto plain = Get("/zeroin.js", refused);
        ASSERT_TRUE(plain.has_value()) << refused;
        EXPECT_EQ(plain->body, "game();") << refused;
        EXPECT_EQ(Header(*plain, "Content-Encoding"), "") << refused;
    }
}

TEST_F(WebFrontTest, AnswersPreflightsOfTheConfiguredOriginsOnly) {
    const WebFront front(config);
    auto allowed = front.Handle({"OPTIONS", "/v1/authenticate", "https://play.example.com", ""});
    ASSERT_TRUE(allowed.has_value());
    EXPECT_EQ(allowed->status, 204);
    EXPECT_EQ(Header(*allowed, "Access-Control-Allow-Headers"), "Authorization, Content-Type, Accept");
    front.AllowOrigin("https://play.example.com", *allowed);
    EXPECT_EQ(Header(*allowed, "Access-Control-Allow-Origin"), "https://play.example.com");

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
    EXPECT_THROW(WebFront front(config), ConfigError);
}

TEST(WebFrontConfig, OriginsAndTheRootComeFromFlagsAndTheFile) {
    ServerConfig fromFile;
    ApplyConfigText(fromFile, R"({"allowedOrigins": ["https://a.example"], "webRoot": "/srv/zeroin"})");
    EXPECT_EQ(fromFile.allowedOrigins, std::vector<std::string>{"https://a.example"});
    EXPECT_EQ(fromFile.webRoot, "/srv/zeroin");
    EXPECT_THROW(ApplyConfigText(fromFile, R"({"allowedOrigins": "https://a.example"})"), ConfigError);

    const auto flags = ParseCommandLine(
        {"--allow-origin", "https://a.example", "--allow-origin", "https://b.example", "--web-root", "site"});
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(flags->allowedOrigins, (std::vector<std::string>{"https://a.example", "https://b.example"}));
    EXPECT_EQ(flags->webRoot, "site");
}

} // namespace
} // namespace zeroin::server
