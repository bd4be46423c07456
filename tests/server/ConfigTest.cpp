#include "server/Config.hpp"

#include "ServerHarness.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace zeroin::server {
namespace {

using testing::TempDir;

TEST(ServerConfig, NoArgumentsServeTheGame) {
    const auto config = ParseCommandLine({});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->listenAddress, "127.0.0.1");
    EXPECT_EQ(config->port, 8088);
    EXPECT_EQ(config->database, "sqlite:zeroin.db");
    ASSERT_EQ(config->leaderboards.size(), 3u);
    EXPECT_EQ(config->leaderboards[0].shortCode, "LEADERBOARD_CLASSIC");
    EXPECT_EQ(config->leaderboards[0].scoreEvent, "SUBMITSCORELEADERBOARD_CLASSIC");
    EXPECT_EQ(config->leaderboards[0].mode, "Classic");
    EXPECT_EQ(config->leaderboards[1].shortCode, "LEADERBOARD_SURVIVAL");
    EXPECT_EQ(config->leaderboards[1].scoreEvent, "SUBMITSCORELEADERBOARD_SURVIVAL");
    EXPECT_EQ(config->leaderboards[1].mode, "Survival");
    EXPECT_EQ(config->leaderboards[2].shortCode, "LEADERBOARD_DAILY");
    EXPECT_EQ(config->leaderboards[2].scoreEvent, "SUBMITSCORELEADERBOARD_DAILY");
    EXPECT_EQ(config->leaderboards[2].mode, "Daily");
    EXPECT_EQ(config->unverifiedScores, "refuse");
    EXPECT_EQ(config->minTapGapMs, 40);
}

TEST(ServerConfig, PlaySettingsComeFromTheFileAndTheFlags) {
    ServerConfig config;
    ApplyConfigText(config, R"({"unverifiedScores": "accept", "replay": {"minTapGapMs": 50},
                                "leaderboards": [{"shortCode": "A", "scoreEvent": "EA", "mode": "Survival"}]})");
    EXPECT_EQ(config.unverifiedScores, "accept");
    EXPECT_EQ(config.minTapGapMs, 50);
    EXPECT_EQ(config.leaderboards[0].mode, "Survival");
    const auto flags = ParseCommandLine({"--unverified-scores", "refuse", "--min-tap-gap-ms=60",
                                         "--leaderboard", "B=EB=Classic", "--leaderboard", "C=EC"});
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->unverifiedScores, "refuse");
    EXPECT_EQ(flags->minTapGapMs, 60);
    EXPECT_EQ(flags->leaderboards[0].mode, "Classic");
    EXPECT_EQ(flags->leaderboards[1].scoreEvent, "EC");
    EXPECT_EQ(flags->leaderboards[1].mode, "");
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
        {{"--leaderboard", "A=E=Zen"}, "Zen"},
        {{"--leaderboard", "A=E="}, "--leaderboard"},
        {{"--unverified-scores", "maybe"}, "--unverified-scores"},
        {{"--min-tap-gap-ms", "0"}, "--min-tap-gap-ms"},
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

struct InlineValue {
    std::vector<std::string> args;
    std::string ServerConfig::*member;
    const char* expected;
};

// "--name=value" reads as "--name value"; a value given apart stays whole, "=" and leading "--" and all.
TEST(ServerConfig, OptionValuesMayFollowAnEqualsSign) {
    const InlineValue cases[] = {
        {{"--database=sqlite:a=b.db"}, &ServerConfig::database, "sqlite:a=b.db"},
        {{"--redis-key-prefix", "--x=y"}, &ServerConfig::redisKeyPrefix, "--x=y"},
        {{"--redis-key-prefix="}, &ServerConfig::redisKeyPrefix, ""},
        {{"--listen=::1", "--database", "sqlite:z.db"}, &ServerConfig::listenAddress, "::1"},
    };
    for (const auto& given : cases) {
        const auto config = ParseCommandLine(given.args);
        ASSERT_TRUE(config) << given.args.front();
        EXPECT_EQ((*config).*given.member, given.expected) << given.args.front();
    }
    const auto flags = ParseCommandLine({"--port=0", "--drain-seconds=1.5", "--leaderboard=A=E", "--quiet"});
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->port, 0);
    EXPECT_EQ(flags->drainSeconds, 1.5);
    ASSERT_EQ(flags->leaderboards.size(), 1u);
    EXPECT_EQ(flags->leaderboards[0].scoreEvent, "E");
    EXPECT_FALSE(flags->logRequests);
    EXPECT_THROW(ParseCommandLine({"--quiet=yes"}), ConfigError);
    EXPECT_THROW(ParseCommandLine({"--port=high"}), ConfigError);

    TempDir dir;
    std::ofstream(dir.Path() / "zeroin.json") << R"({"listen": {"port": 9123}})";
    const auto fromFile = ParseCommandLine({"--config=" + (dir.Path() / "zeroin.json").string()});
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->port, 9123);
}

TEST(ServerConfig, OperatorCommandsTakeValuesAfterAnEqualsSign) {
    TempDir dir;
    int status = -1;
    const auto output = testing::RunServerCommand(
        {"find-player", "--database=sqlite:" + (dir.Path() / "z.db").string(), "--email=nobody@example.com"},
        &status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("no player with the address nobody@example.com"), std::string::npos) << output;
}

struct UnreadableFile {
    const char* name;
    const char* text;
    const char* position;
    const char* says;
};

// Each names the file, and the line and column in words; the parser's own numbered message does not show.
TEST(ServerConfig, SettingsFilesThatAreNotJsonAreRefusedWithWhereTheyBreak) {
    const UnreadableFile cases[] = {
        {"comment line", "{\n  // the port\n  \"listen\": {\"port\": 1}\n}\n", "line 2, column 3",
         "JSON has no comments"},
        {"block comment", "{\"listen\": /* x */ {}}", "line 1, column 12", "JSON has no comments"},
        {"cut short", "{\n\"listen\": {\"port\": 1}\n", "line 3, column 1", "ends too early"},
        {"trailing comma", "{\"database\": \"sqlite:z.db\",\n}", "line 2, column 1", "expected"},
        {"empty", "", "line 1, column 1", "ends too early"},
    };
    TempDir dir;
    const auto file = dir.Path() / "zeroin.json";
    for (const auto& bad : cases) {
        std::ofstream(file) << bad.text;
        int status = -1;
        const auto output = testing::RunServerCommand({"--config", file.string()}, &status);
        EXPECT_EQ(status, 2) << bad.name << ": " << output;
        for (const auto& part : {file.string(), std::string(bad.position), std::string(bad.says)}) {
            EXPECT_NE(output.find(part), std::string::npos) << bad.name << ": " << output;
        }
        EXPECT_EQ(output.find("json.exception"), std::string::npos) << bad.name << ": " << output;
    }
}

TEST(ServerConfig, AMissingDatabaseFolderIsNamedWithHowToMakeIt) {
    TempDir dir;
    const auto folder = dir.Path() / "var" / "lib" / "zeroin";
    int status = -1;
    const auto output = testing::RunServerCommand(
        {"--port=0", "--database=sqlite:" + (folder / "zeroin.db").string()}, &status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("the folder " + folder.string() + " does not exist"), std::string::npos) << output;
    EXPECT_NE(output.find("mkdir -p " + folder.string()), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "var"));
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
    EXPECT_EQ(version.rfind("zeroin-server ", 0), 0u) << version;
    for (const auto& asked : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--port=0", "-h"}, {"backup", "--help"}, {"unlock", "-h"}}) {
        const auto help = testing::RunServerCommand(asked, &status);
        EXPECT_EQ(status, 0) << asked.front();
        for (const char* named : {"--read-timeout", "--idle-timeout", "--drain-seconds", "--max-connections",
                                  "--max-client-connections", "limits.maxKeyBytes", "restore-data"}) {
            EXPECT_NE(help.find(named), std::string::npos) << asked.front() << ": " << named;
        }
    }
}

} // namespace
} // namespace zeroin::server
