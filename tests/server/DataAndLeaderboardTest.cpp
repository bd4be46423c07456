/*
 * Drives saved player data and leaderboards through a running server over HTTP. Each test first
 * calls Start for a client, then registers players and passes their tokens to the event calls; top
 * lists are read without a token. Save and Load wrap the two data events, while scores go in as
 * events and come back through Top or PlayerEntries. Operator commands run beside the server on
 * the same database.
 */
#include "ServerFixture.hpp"

namespace zeroin::server::testing {
namespace {

using json = nlohmann::json;

// The record is wrapped in an object under its own key, so the key travels twice: as KEY and as
// the member inside DATA. The check is an EXPECT because a fatal ASSERT cannot be used in a
// function that returns a value.
json Save(Client& c, const std::string& token, const std::string& key, const json& record) {
    const auto reply = Event(c, token, "SAVEJSONDATA_PLAYER", {{"KEY", key}, {"DATA", {{key, record}}}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json;
}

// The result maps the key to the DATA object as it was saved, which itself holds the key. A saved
// score is therefore found at ["GameData"]["GameData"]["HiScore"].
json Load(Client& c, const std::string& token, const std::string& key) {
    const auto reply = Event(c, token, "LOADJSONDATA_PLAYER", {{"KEY", key}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json["scriptData"];
}

TEST_P(ServerTest, SavesUnderSeveralKeysLoadTheLastSaveOfEach) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com");
    const auto bob = MustRegister(c, "bob@example.com");
    Save(c, ann.token, "GameData", {{"HiScore", 10}});
    Save(c, ann.token, "SettingsData", {{"IsAudioOn", false}});
    // Replaces the earlier GameData record, while the SettingsData saved in between must stay as
    // it was.
    Save(c, ann.token, "GameData", {{"HiScore", 25}, {"Modes", {1, 2}}});

    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(Load(c, ann.token, "GameData"),
              (json{{"GameData", {{"GameData", {{"HiScore", 25}, {"Modes", {1, 2}}}}}}}));
    EXPECT_EQ(Load(c, ann.token, "SettingsData"),
              (json{{"SettingsData", {{"SettingsData", {{"IsAudioOn", false}}}}}}));
    // A key without a save is no error: Load still expects status 200, with an empty object.
    EXPECT_EQ(Load(c, ann.token, "NeverSaved"), json::object());
    // Each player's copy is their own.
    EXPECT_EQ(Load(c, bob.token, "GameData"), json::object());
}

// Five saves write 100 to 500 with three versions kept, so 500, 400 and 300 remain and the two
// oldest are gone.
TEST_P(ServerTest, OldVersionsAreKeptForAnOperatorToRestore) {
    auto& c = Start({"--keep-versions", "3"});
    const auto ann = MustRegister(c, "ann@example.com");
    for (int i = 1; i <= 5; ++i) {
        Save(c, ann.token, "GameData", {{"HiScore", i * 100}});
    }
    int status = -1;
    // Runs while the server is still up, on the same database. The output holds one JSON object
    // per line, newest first.
    const auto listing = RunServerCommand(
        {"data-versions", "--database", database->Url(), "--player", ann.playerId, "--key", "GameData"},
        &status);
    ASSERT_EQ(status, 0) << listing;
    std::vector<json> versions;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        versions.push_back(json::parse(line));
    }
    ASSERT_EQ(versions.size(), 3u) << listing;
    EXPECT_EQ(versions[0]["data"]["GameData"]["HiScore"], 500);
    EXPECT_EQ(versions[2]["data"]["GameData"]["HiScore"], 300);

    // A stale device overwrote the copy; the operator puts the older version back.
    const auto restored =
        RunServerCommand({"restore-data", "--database", database->Url(), "--player", ann.playerId, "--key",
                          "GameData", "--version", versions[2]["version"].dump()},
                         &status);
    ASSERT_EQ(status, 0) << restored;
    // The server was not restarted, so it must serve the restored 300 rather than the 500 it last
    // accepted.
    EXPECT_EQ(Load(c, ann.token, "GameData")["GameData"]["GameData"]["HiScore"], 300);
}

TEST_P(ServerTest, SaveAndLoadRefuseBadAttributesAndStoreNothing) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com");
    struct Case {
        json attributes;
        int status;
        const char* code;
    };
    // Parentheses pick the constructor that repeats a character; with braces the two values would
    // be taken as a list of characters.
    const std::string big(std::size_t{70} * 1024, 'x');
    // Each case names the status and code it expects. A missing or wrongly typed member gives
    // BAD_FIELD, while a KEY that is a string but empty or 65 characters long gives INVALID_KEY.
    // The last case holds nine strings of 8000 characters, 72,000 in all, so no single value is
    // that long but their sum is refused with 413.
    const Case cases[] = {
        {{{"DATA", {{"GameData", 1}}}}, 400, "BAD_FIELD"},
        {{{"KEY", 5}, {"DATA", {{"GameData", 1}}}}, 400, "BAD_FIELD"},
        {{{"KEY", ""}, {"DATA", {{"GameData", 1}}}}, 400, "INVALID_KEY"},
        {{{"KEY", std::string(65, 'k')}, {"DATA", json::object()}}, 400, "INVALID_KEY"},
        {{{"KEY", "GameData"}}, 400, "BAD_FIELD"},
        {{{"KEY", "GameData"}, {"DATA", "not an object"}}, 400, "BAD_FIELD"},
        {{{"KEY", "GameData"}, {"DATA", json::array()}}, 400, "BAD_FIELD"},
        {{{"KEY", "GameData"},
          {"DATA",
           {{"a", big.substr(0, 8000)},
            {"b", big.substr(0, 8000)},
            {"c", big.substr(0, 8000)},
            {"d", big.substr(0, 8000)},
            {"e", big.substr(0, 8000)},
            {"f", big.substr(0, 8000)},
            {"g", big.substr(0, 8000)},
            {"h", big.substr(0, 8000)},
            {"i", big.substr(0, 8000)}}}},
         413,
         "DATA_TOO_LARGE"},
    };
    for (const auto& bad : cases) {
        const auto reply = Event(c, ann.token, "SAVEJSONDATA_PLAYER", bad.attributes);
        EXPECT_EQ(reply.status, bad.status) << reply.body;
        EXPECT_EQ(reply.ErrorCode(), bad.code) << reply.body;
    }
    // KEY and DATA are valid here; with the 20 extras the event carries 22 attributes, and their
    // number alone is refused.
    json many = {{"KEY", "GameData"}, {"DATA", json::object()}};
    for (int i = 0; i < 20; ++i) {
        many["extra" + std::to_string(i)] = i;
    }
    EXPECT_EQ(Event(c, ann.token, "SAVEJSONDATA_PLAYER", many).ErrorCode(), "TOO_MANY_ATTRIBUTES");
    EXPECT_EQ(Event(c, ann.token, "NO_SUCH_EVENT", {{"KEY", "GameData"}}).ErrorCode(), "UNKNOWN_EVENT");
    // Several refused saves named this key, so an empty object shows that none of them was stored.
    EXPECT_EQ(Load(c, ann.token, "GameData"), json::object());
}

// Equal scores are ranked by who reached them first. Ann submits 50 before Bob, so the order of
// these calls decides the expected ranks.
TEST_P(ServerTest, ScoreSubmissionKeepsTheBestScoreAndWhenItWasFirstReached) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(c, "bob@example.com", "correct horse", "Bob");
    EXPECT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", 50}}).json["scriptData"]["newBest"], true);
    EXPECT_EQ(Event(c, bob.token, ClassicEvent, {{"SCORE", 50}}).json["scriptData"]["newBest"], true);
    // Equal and lower scores later change nothing, so Ann keeps her earlier 50 and her rank.
    EXPECT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", 50}}).json["scriptData"]["newBest"], false);
    EXPECT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", 30}}).json["scriptData"]["newBest"], false);

    auto top = Top(c, Classic, 20);
    ASSERT_EQ(top.status, 200) << top.body;
    ASSERT_EQ(top.json["data"].size(), 2u);
    EXPECT_EQ(top.json["data"][0]["userName"], "Ann");
    EXPECT_EQ(top.json["data"][1]["userName"], "Bob");
    // Ranks are not shared: Bob has the same 50 as Ann and is still second.
    EXPECT_EQ(top.json["data"][1]["rank"], 2);
    EXPECT_EQ(top.json["data"][1]["SCORE"], 50);

    // A higher score moves Bob up; Ann's later equal score still does not count as new.
    EXPECT_EQ(Event(c, bob.token, ClassicEvent, {{"SCORE", 51}}).json["scriptData"]["newBest"], true);
    // Ann is now second with 50 against 51.
    top = Top(c, Classic, 20);
    EXPECT_EQ(top.json["data"][0]["userName"], "Bob");
    EXPECT_EQ(top.json["data"][0]["SCORE"], 51);
    EXPECT_EQ(top.json["data"][1]["userName"], "Ann");
}

TEST_P(ServerTest, TopEntriesAreOrderedAndShorterThanAskedWhenFewPlayed) {
    auto& c = Start();
    // Listed in an order that differs from the ranking, so neither registration order nor name
    // order could pass for the right result.
    const std::vector<std::pair<std::string, int>> players = {{"Cid", 7}, {"Dee", 300}, {"Eve", 42}};
    for (const auto& [name, score] : players) {
        const auto account = MustRegister(c, name + "@example.com", "correct horse", name);
        ASSERT_EQ(Event(c, account.token, SurvivalEvent, {{"SCORE", score}}).status, 200);
    }
    const auto top = Top(c, Survival, 20);
    ASSERT_EQ(top.status, 200);
    EXPECT_EQ(top.json["leaderboardShortCode"], Survival);
    ASSERT_EQ(top.json["data"].size(), 3u);
    const std::vector<std::string> names = {"Dee", "Eve", "Cid"};
    const std::vector<int> scores = {300, 42, 7};
    for (std::size_t i = 0; i < 3; ++i) {
        // Ranks count from 1, while the array counts from 0.
        EXPECT_EQ(top.json["data"][i]["rank"], i + 1);
        EXPECT_EQ(top.json["data"][i]["userName"], names[i]);
        EXPECT_EQ(top.json["data"][i]["SCORE"], scores[i]);
        // Both members are present as empty strings, not left out.
        EXPECT_EQ(top.json["data"][i]["city"], "");
        EXPECT_EQ(top.json["data"][i]["country"], "");
    }
    // Three players have scores, so a request for two is cut to two. The scores went to the
    // survival board, so the classic one stays empty.
    EXPECT_EQ(Top(c, Survival, 2).json["data"].size(), 2u);
    EXPECT_TRUE(Top(c, Classic, 20).json["data"].empty());
}

TEST_P(ServerTest, LeaderboardQueriesRefuseBadArguments) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com");
    const auto unknown = Top(c, "LEADERBOARD_NONE", 20);
    EXPECT_EQ(unknown.ErrorCode(), "UNKNOWN_LEADERBOARD");
    EXPECT_EQ(unknown.json["error"]["leaderboardShortCode"], "LEADERBOARD_NONE");
    // Zero, a negative count and 101 are refused outright, not clamped to the nearest valid count.
    for (const std::int64_t count : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{101}}) {
        EXPECT_EQ(Top(c, Classic, count).ErrorCode(), "BAD_ENTRY_COUNT") << count;
    }
    // Posted by hand because the count has to go out as a string here.
    EXPECT_EQ(c.Post("/v1/leaderboard/top", json{{"leaderboardShortCode", Classic}, {"entryCount", "20"}})
                  .ErrorCode(),
              "BAD_FIELD");
    // One unknown code refuses the whole query, even though the other is valid.
    EXPECT_EQ(PlayerEntries(c, ann.token, {Classic, "LEADERBOARD_NONE"}).ErrorCode(), "UNKNOWN_LEADERBOARD");
    // A score must be a whole number that fits a signed 64-bit integer. The last value is 2^64 -
    // 1, about twice the largest one that fits.
    for (const json& score : {json("12"), json(1.5), json(nullptr), json(18446744073709551615ull)}) {
        EXPECT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", score}}).ErrorCode(), "BAD_FIELD") << score;
    }
    // None of the refused scores may have created a row.
    EXPECT_TRUE(Top(c, Classic, 20).json["data"].empty());
}

// Ann has a score on one of the two boards she asks for. The reply maps short codes to entries and
// leaves out a board without a row, so a reader must test for the member first.
TEST_P(ServerTest, PlayerEntriesHaveAMemberOnlyWhereThePlayerHasARow) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(c, "bob@example.com", "correct horse", "Bob");
    ASSERT_EQ(Event(c, bob.token, ClassicEvent, {{"SCORE", 900}}).status, 200);
    ASSERT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", 120}}).status, 200);
    const auto reply = PlayerEntries(c, ann.token, {Classic, Survival});
    ASSERT_EQ(reply.status, 200) << reply.body;
    // A reference into reply, which has to outlive it.
    const auto& data = reply.json["data"];
    ASSERT_EQ(data.size(), 1u) << reply.body;
    EXPECT_EQ(data[Classic]["rank"], 2);
    EXPECT_EQ(data[Classic]["SCORE"], 120);
    EXPECT_EQ(data[Classic]["userName"], "Ann");
    EXPECT_EQ(data[Classic]["city"], "");
    EXPECT_EQ(data[Classic]["country"], "");
    EXPECT_FALSE(data.contains(Survival));
}

TEST_P(ServerTest, EverythingSurvivesARestartAndTheRanksAreRebuilt) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(c, "bob@example.com", "correct horse", "Bob");
    Event(c, ann.token, ClassicEvent, {{"SCORE", 5}});
    Event(c, bob.token, ClassicEvent, {{"SCORE", 9}});
    Save(c, ann.token, "GameData", {{"HiScore", 5}});
    // The client goes before its server. After this the test uses the reference returned by the
    // second Start, not c.
    client.reset();
    ASSERT_EQ(server->Stop(), 0) << server->LogText();

    auto& again = Start();
    // A new sign-in proves the account survived. The token from before the restart is used as
    // well, and must still be accepted.
    const auto token = SignIn(again, "ann@example.com", "correct horse").json["authToken"].get<std::string>();
    // Bob's 9 beats Ann's 5, so her rank is 2 only if both rows came back from the database.
    EXPECT_EQ(PlayerEntries(again, ann.token, {Classic}).json["data"][Classic]["rank"], 2);
    EXPECT_EQ(PlayerEntries(again, token, {Classic}).json["data"][Classic]["rank"], 2);
    EXPECT_EQ(Load(again, token, "GameData")["GameData"]["GameData"]["HiScore"], 5);
    EXPECT_EQ(Top(again, Classic, 20).json["data"][0]["userName"], "Bob");
}

// The flag takes SHORTCODE=EVENT. Naming one board drops the built-in ones, so the event of the
// classic board is no longer known.
TEST_P(ServerTest, ConfiguredLeaderboardsReplaceTheDefaults) {
    auto& c = Start({"--leaderboard", "LEADERBOARD_DAILY=SUBMITSCORE_DAILY"});
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    EXPECT_EQ(Event(c, ann.token, "SUBMITSCORE_DAILY", {{"SCORE", 3}}).status, 200);
    EXPECT_EQ(Top(c, "LEADERBOARD_DAILY", 5).json["data"][0]["SCORE"], 3);
    EXPECT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", 3}}).ErrorCode(), "UNKNOWN_EVENT");
}

} // namespace
} // namespace zeroin::server::testing
