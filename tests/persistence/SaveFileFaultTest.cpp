#include "platform/Json.hpp"
#include "tests/support/GameSession.hpp"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeroin::testing {
namespace {

using Progress = GameSerializationController::GameData;

struct BadFile {
    const char* name;
    std::string text;
};

class BadSaveFiles : public ::testing::TestWithParam<BadFile> {
protected:
    TempFolder folder;
    LogCapture log;
};

// The game starts as on a first launch, and the bad file is kept aside, byte for byte, for whoever can mend
// it.
TEST_P(BadSaveFiles, StartWithDefaultsAndAreKeptAside) {
    const auto& bad = GetParam().text;
    for (const char* name : {"GameData.json", "SettingsData.json", "UserInfoData.json"}) {
        folder.Write(name, bad);
    }
    std::optional<GameSession> session(std::in_place, folder.Path());
    session->classic->HiScore = 0;
    session->Launch();

    EXPECT_TRUE(session->settings->IsNewPlayer);
    EXPECT_TRUE(session->settings->IsAudioOn.Value());
    EXPECT_EQ(session->settings->RuntimeLoseCountToEnableAds, session->settings->LoseCountToEnableAds);
    EXPECT_EQ(session->backend->UserInfo().UserName, "LocalUser");
    EXPECT_EQ(CountStartingWith(log, "GameSerializationController: No "), 0)
        << "a bad file counts as missing";
    EXPECT_EQ(CountStartingWith(log, "Save file "), 3);

    const auto names = folder.Names();
    ASSERT_EQ(names.size(), 3U);
    for (const auto& name : names) {
        EXPECT_NE(name.find(".json.corrupt-"), std::string::npos) << name;
        EXPECT_EQ(folder.Read(name), bad) << name;
    }

    session->engine.GetApplication().NotifyPause(true);
    EXPECT_NO_THROW(platform::FromJson<Progress>(folder.Read("GameData.json")));
    EXPECT_EQ(folder.Names().size(), 5U) << "the next save leaves the kept copies alone";
}

INSTANTIATE_TEST_SUITE_P(
    SaveFiles, BadSaveFiles,
    ::testing::Values(BadFile{"Truncated", R"({"GameModes": {"Classic": {"HiSc)"}, BadFile{"Empty", ""},
                      BadFile{"Garbage", std::string("\x00\xff\x13garbage\x7f", 11)},
                      BadFile{"WronglyTyped",
                              R"({"IsAudioOn": "yes", "AccumulatedScore": "lots", "UserName": 5})"},
                      BadFile{"NotAnObject", "[1, 2, 3]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever instant a save is cut off at, the file is one whole version, never an older one than seen before.
TEST(SaveCrash, KillingTheGameMidSaveLeavesAWholeFile) {
    TempFolder folder;
    std::mt19937 random(20260101);
    std::uniform_int_distribution<int> savesBeforeKill(1, 12);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    std::int32_t lastSeen = -1;
    constexpr int Runs = 40;
    for (int run = 0; run < Runs; ++run) {
        int saves[2];
        ASSERT_EQ(::pipe(saves), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(saves[0]);
            // Saves an ever higher score for as long as it lives.
            platform::Log::SetSink([](platform::Log::Level, std::string_view) {});
            FixedClock clock;
            GameSession session(folder.Path());
            session.Launch();
            for (int i = 0; i < 1000000; ++i) {
                ++session.game->AccumulatedScore;
                session.Step();
                session.engine.GetApplication().NotifyPause(true);
                const char done = 1;
                if (::write(saves[1], &done, 1) != 1) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        // Once the game is well into its stream of saves, cut it off at a random instant.
        ::close(saves[1]);
        for (int n = savesBeforeKill(random); n > 0; --n) {
            char done = 0;
            ASSERT_EQ(::read(saves[0], &done, 1), 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(saves[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed";

        for (const auto& name : folder.Names()) {
            if (name.find(".tmp-") != std::string::npos) {
                continue; // the unfinished next version, never read by the game
            }
            ASSERT_TRUE(name == "GameData.json" || name == "SettingsData.json") << name;
        }
        if (folder.Has("SettingsData.json")) {
            EXPECT_EQ(folder.Read("SettingsData.json"), "{\n  \"IsAudioOn\": true\n}");
        }
        ASSERT_TRUE(folder.Has("GameData.json")) << "run " << run;
        const auto text = folder.Read("GameData.json");
        Progress progress;
        ASSERT_NO_THROW(progress = platform::FromJson<Progress>(text)) << "run " << run << ":\n" << text;
        const auto score = progress.AccumulatedScore.value_or(-1);
        Progress whole;
        whole.GameModes["Classic"].HiScore = 0;
        whole.GameModes["Survival"].HiScore = 0;
        whole.AccumulatedScore = score;
        whole.RuntimeLoseCount = 5;
        whole.DataTimestamp = FixedClock::Ticks();
        whole.IsNewPlayer = true;
        EXPECT_EQ(text, platform::ToJson(whole, platform::JsonStyle::Indented)) << "run " << run;
        EXPECT_GE(score, lastSeen) << "run " << run;
        lastSeen = score;
    }
}

} // namespace
} // namespace zeroin::testing
