/*
 * Checks how settings reach a ServerConfig, by two routes. Some tests call ParseCommandLine, which
 * returns a fresh result for a list of flags, or ApplyConfigText, which changes a config passed to
 * it, and look at the fields or the ConfigError thrown. The others run the real server command
 * with a settings file or a flag and judge it by exit status, output and the files it leaves
 * behind.
 */
#include "server/Config.hpp"

#include "ServerHarness.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace zeroin::server {
namespace {

using testing::TempDir;

// The result is tested and the list size asserted before either is used, because an empty result
// or a short list would make the lines after it undefined behaviour.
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

// A text changes only the members it names. A list is taken whole, so one leaderboard in the text
// leaves exactly one in the config.
TEST(ServerConfig, FileValuesAreOverriddenByFlags) {
    ServerConfig config;
    ApplyConfigText(config, R"({"listen": {"port": 9000}, "lockout": {"durationSeconds": 2},
                                "leaderboards": [{"shortCode": "A", "scoreEvent": "EA"}]})");
    EXPECT_EQ(config.port, 9000);
    EXPECT_EQ(config.lockoutDurationSeconds, 2);
    ASSERT_EQ(config.leaderboards.size(), 1u);
    // The text sets durationSeconds in the lockout section but not this value, so 5 is what the
    // config held before: a partly filled section leaves its other members alone.
    EXPECT_EQ(config.lockoutFailuresPerAddress, 5);
}

struct BadConfig {
    std::vector<std::string> args;
    // A substring the error text must contain, so the user can tell which setting to correct.
    const char* mentions;
};

TEST(ServerConfig, BadSettingsAreRefusedWithTheirName) {
    // 70000 is above 65535, the highest TCP port, and "80x" starts with a valid number, so
    // trailing characters must be refused too. "A=E" with "A=F" repeats a short code, while
    // "A=SAVEJSONDATA_PLAYER" repeats an event name the server already uses for saving player
    // data. "--database" stands last with no value after it.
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
            // Reached only when nothing was thrown. ADD_FAILURE does not leave the loop, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted " << bad.args.front();
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.mentions), std::string::npos) << e.what();
        }
    }
    ServerConfig config;
    // Both a value of the wrong type and text that is not JSON must surface as ConfigError; an
    // exception of the JSON library would fail these checks.
    EXPECT_THROW(ApplyConfigText(config, "{\"listen\": {\"port\": \"high\"}}"), ConfigError);
    EXPECT_THROW(ApplyConfigText(config, "not json"), ConfigError);
}

TEST(ServerConfig, EveryLimitIsReadFromTheFileAndFromItsFlag) {
    ServerConfig config;
    ApplyConfigText(config,
                    R"({"limits": {"maxKeyBytes": 10, "maxDisplayNameChars": 5, "maxPasswordBytes": 99,
                                           "minPasswordChars": 12, "maxLeaderboardsPerQuery": 2},
                                "readTimeoutSeconds": 2.5, "maxConnectionsPerClient": 7})");
    EXPECT_EQ(config.limits.maxKeyBytes, 10u);
    EXPECT_EQ(config.limits.maxDisplayNameChars, 5u);
    EXPECT_EQ(config.limits.maxPasswordBytes, 99u);
    EXPECT_EQ(config.limits.minPasswordChars, 12u);
    EXPECT_EQ(config.limits.maxLeaderboardsPerQuery, 2u);
    // 2.5, like 0.5 below, has an exact binary form, so plain equality is enough.
    EXPECT_EQ(config.readTimeoutSeconds, 2.5);
    EXPECT_EQ(config.maxConnectionsPerClient, 7u);
    // Parsed into a config of its own, so the 11 cannot come from the text applied above. Port 0
    // is accepted, unlike 70000.
    const auto flags = ParseCommandLine({"--max-key-bytes", "11", "--drain-seconds", "0.5", "--port", "0"});
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->limits.maxKeyBytes, 11u);
    EXPECT_EQ(flags->drainSeconds, 0.5);
    EXPECT_EQ(flags->port, 0);
}

struct BadFile {
    const char* name;
    // Must parse as a JSON object, since the test adds a member to it before writing it out.
    const char* text;
    const char* mentions;
};

// Each bad file makes the real server exit with status 2 and a message naming the member, before it
// listens or touches a database.
TEST(ServerConfig, BadSettingsFilesStopTheServerNamingTheMember) {
    // Most expected names are a dotted path in quotes, such as "limits.maxBodyBytez", so a bare
    // mention of the section would not pass.
    const BadFile cases[] = {
        {"port too high", R"({"listen": {"port": 70000}})", "\"listen.port\""},
        {"port negative", R"({"listen": {"port": -1}})", "\"listen.port\""},
        {"port fractional", R"({"listen": {"port": 80.5}})", "\"listen.port\""},
        {"too many io threads", R"({"ioThreads": 100000})", "\"ioThreads\""},
        {"zero workers", R"({"workerThreads": 0})", "\"workerThreads\""},
        {"misspelt address", R"({"listen": {"adress": "0.0.0.0"}})", "\"listen.adress\""},
        {"misspelt database", R"({"databse": "postgresql://x/y"})", "\"databse\""},
        {"misspelt certificate", R"({"tls": {"certficate": "a.pem", "privateKey": "b.pem"}})",
         "\"tls.certficate\""},
        {"unknown section", R"({"limit": {"maxBodyBytes": 10}})", "\"limit\""},
        {"unknown limit", R"({"limits": {"maxBodyBytez": 10}})", "\"limits.maxBodyBytez\""},
        {"limit of zero", R"({"limits": {"maxKeyBytes": 0}})", "\"limits.maxKeyBytes\""},
        {"negative window", R"({"lockout": {"windowSeconds": -5}})", "\"lockout.windowSeconds\""},
        {"string for a number", R"({"sessions": {"ttlSeconds": "long"}})", "\"sessions.ttlSeconds\""},
        {"number for a string", R"({"database": 5})", "\"database\""},
        {"section not an object", R"({"lockout": 5})", "\"lockout\""},
        {"bad address", R"({"listen": {"address": "localhost:80"}})", "listen.address"},
        {"unknown database kind", R"({"database": "mysql://x"})", "database"},
        {"leaderboard with extra member",
         R"({"leaderboards": [{"shortCode": "A", "scoreEvent": "E", "x": 1}]})", "leaderboards"},
        {"half a TLS pair", R"({"tls": {"certificate": "a.pem"}})", "tls.privateKey"},
    };
    TempDir dir;
    for (const auto& bad : cases) {
        const auto file = dir.Path() / "zeroin.json";
        // A database of its own, so that a wrongly accepted file is seen by the file it creates.
        auto text = nlohmann::json::parse(bad.text);
        if (!text.contains("database")) {
            text["database"] = "sqlite:" + (dir.Path() / "never.db").string();
        }
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the server reads it. Opening it also truncates the text of the previous case.
        std::ofstream(file) << text.dump();
        int status = -1;
        const auto output = testing::RunServerCommand({"--config", file.string()}, &status);
        EXPECT_EQ(status, 2) << bad.name << ": " << output;
        EXPECT_NE(output.find(bad.mentions), std::string::npos) << bad.name << ": " << output;
        // All cases share one directory, so a database created by one case makes the later ones
        // fail here as well; the first failure is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "never.db")) << bad.name;
    }
}

TEST(ServerConfig, VersionAndHelpNeedNoValue) {
    int status = -1;
    const auto version = testing::RunServerCommand({"--version"}, &status);
    EXPECT_EQ(status, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(version.rfind("zeroin-server ", 0), 0u) << version;
    const auto help = testing::RunServerCommand({"--help"}, &status);
    EXPECT_EQ(status, 0);
    // The help must cover members of the settings file, written as a dotted path, as well as
    // flags.
    for (const char* named : {"--read-timeout", "--idle-timeout", "--drain-seconds", "--max-connections",
                              "--max-client-connections", "limits.maxKeyBytes"}) {
        EXPECT_NE(help.find(named), std::string::npos) << named;
    }
}

} // namespace
} // namespace zeroin::server
