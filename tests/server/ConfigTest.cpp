#include "server/Config.hpp"

#include <gtest/gtest.h>

namespace zeroin::server {
namespace {

TEST(ServerConfig, NoArgumentsServeTheGame) {
    const auto config = ParseCommandLine({});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->listenAddress, "127.0.0.1");
    EXPECT_EQ(config->port, 8088);
    EXPECT_EQ(config->database, "sqlite:zeroin.db");
    ASSERT_EQ(config->leaderboards.size(), 2u);
    EXPECT_EQ(config->leaderboards[0].shortCode, "LEADERBOARD_CLASSIC");
    EXPECT_EQ(config->leaderboards[0].scoreEvent, "SUBMITSCORELEADERBOARD_CLASSIC");
    EXPECT_EQ(config->leaderboards[1].shortCode, "LEADERBOARD_SURVIVAL");
    EXPECT_EQ(config->leaderboards[1].scoreEvent, "SUBMITSCORELEADERBOARD_SURVIVAL");
}

TEST(ServerConfig, FileValuesAreOverriddenByFlags) {
    ServerConfig config;
    ApplyConfigText(config, R"({"listen": {"port": 9000}, "lockout": {"durationSeconds": 2},
                                "leaderboards": [{"shortCode": "A", "scoreEvent": "EA"}]})");
    EXPECT_EQ(config.port, 9000);
    EXPECT_EQ(config.lockoutDurationSeconds, 2);
    ASSERT_EQ(config.leaderboards.size(), 1u);
    EXPECT_EQ(config.lockoutFailuresPerAddress, 5);
}

struct BadConfig {
    std::vector<std::string> args;
    const char* mentions;
};

TEST(ServerConfig, BadSettingsAreRefusedWithTheirName) {
    const BadConfig cases[] = {
        {{"--port", "70000"}, "--port"},
        {{"--port", "80x"}, "--port"},
        {{"--lockout-window", "-1"}, "--lockout-window"},
        {{"--tls-cert", "cert.pem"}, "TLS"},
        {{"--leaderboard", "NOEVENT"}, "--leaderboard"},
        {{"--leaderboard", "A=E", "--leaderboard", "A=F"}, "twice"},
        {{"--leaderboard", "A=SAVEJSONDATA_PLAYER"}, "twice"},
        {{"--frobnicate", "1"}, "--frobnicate"},
        {{"--database"}, "--database"},
        {{"--config", "/nonexistent/zeroin.json"}, "/nonexistent/zeroin.json"},
    };
    for (const auto& bad : cases) {
        try {
            ParseCommandLine(bad.args);
            ADD_FAILURE() << "accepted " << bad.args.front();
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.mentions), std::string::npos) << e.what();
        }
    }
    ServerConfig config;
    EXPECT_THROW(ApplyConfigText(config, "{\"listen\": {\"port\": \"high\"}}"), ConfigError);
    EXPECT_THROW(ApplyConfigText(config, "not json"), ConfigError);
}

} // namespace
} // namespace zeroin::server
