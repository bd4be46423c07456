#include "tests/support/GameSession.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zeroin::testing {
namespace {

// Puts the fixed clock's tick count in place of the first TICKS mark, so that an expected file can
// be compared in full with one the game writes. The text must hold the mark: without it find gives
// npos and replace throws std::out_of_range.
std::string WithTicks(std::string text) {
    const std::string mark = "TICKS";
    text.replace(text.find(mark), mark.size(), std::to_string(FixedClock::Ticks()));
    return text;
}

class SaveFiles : public ::testing::Test {
protected:
    // The save is complete when this returns, since tests read the files right after it without
    // running another frame.
    void Pause() { session->engine.GetApplication().NotifyPause(true); }

    TempFolder folder;
    LogCapture log;
    FixedClock clock;
    // Optional, so that a test can write files before the game is built and can build a second
    // game over the same folder. Being declared last, it is destroyed first, while the clock, the
    // log capture and the folder still exist.
    std::optional<GameSession> session;
};

TEST_F(SaveFiles, FirstLaunchKeepsTheResetDefaultsAndTheFirstPauseWritesBothFiles) {
    session.emplace(folder.Path());
    session->Launch();

    EXPECT_TRUE(session->settings->IsNewPlayer);
    EXPECT_TRUE(session->settings->IsAudioOn.Value());
    EXPECT_EQ(session->settings->RuntimeLoseCountToEnableAds, session->settings->LoseCountToEnableAds);
    EXPECT_EQ(CountStartingWith(log, "GameSerializationController: No "), 0) << "no load callback may run";
    EXPECT_TRUE(folder.Names().empty());

    Pause();
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"GameData.json", "SettingsData.json"}));
    EXPECT_EQ(folder.Read("GameData.json"), WithTicks(R"({
  "GameModes": {
    "Classic": {
      "HiScore": 0,
      "HiScorePlay": null
    },
    "Survival": {
      "HiScore": 0,
      "HiScorePlay": null
    }
  },
  "AccumulatedScore": 0,
  "RuntimeLoseCount": 5,
  "DataTimestamp": TICKS,
  "IsNewPlayer": true
})"));
    EXPECT_EQ(folder.Read("SettingsData.json"), "{\n  \"IsAudioOn\": true,\n  \"Language\": \"\"\n}");
}

TEST_F(SaveFiles, AFileOfAnEarlierVersionIsWrittenBackUnchanged) {
    // An entry for a mode that is no longer configured, first and out of order, stays where it was.
    const auto earlier = WithTicks(R"({
  "GameModes": {
    "Arcade": {
      "HiScore": 9
    },
    "Survival": {
      "HiScore": 12
    },
    "Classic": {
      "HiScore": null
    }
  },
  "AccumulatedScore": 77,
  "RuntimeLoseCount": 3,
  "DataTimestamp": TICKS,
  "IsNewPlayer": false
})");
    folder.Write("GameData.json", earlier);
    session.emplace(folder.Path());
    session->Launch();
    EXPECT_EQ(session->classic->HiScore, 0);
    EXPECT_EQ(session->survival->HiScore, 12);
    EXPECT_EQ(session->game->AccumulatedScore, 77);

    // The null hi-score loaded as 0 and is written back as 0; each entry gains the member a file of this
    // version has (no record of the best play: that one was made before records); everything else is as
    // it was.
    Pause();
    auto expected = earlier;
    expected.replace(expected.find("null"), 4, "0");
    for (auto at = expected.find("\"HiScore\": "); at != std::string::npos;
         at = expected.find("\"HiScore\": ", at + 1)) {
        const auto end = expected.find('\n', at);
        expected.insert(end, ",\n      \"HiScorePlay\": null");
    }
    EXPECT_EQ(folder.Read("GameData.json"), expected);
}

TEST_F(SaveFiles, ProgressAndSettingsCarryOverToTheNextLaunch) {
    session.emplace(folder.Path());
    session->Launch();
    session->classic->HiScore = 40;
    session->survival->HiScore = 18;
    session->game->AccumulatedScore = 130;
    session->settings->IsNewPlayer = false;
    session->settings->IsAudioOn.SetValue(false);
    session->settings->Language.SetValue("es");
    // A frame has to run here, because it copies the live values into the records that the pause
    // writes.
    session->Step();
    Pause();
    // The first game is gone before the second is built, so the values checked below have to come
    // through the folder.
    session.reset();

    session.emplace(folder.Path());
    session->Launch();
    EXPECT_EQ(session->classic->HiScore, 40);
    EXPECT_EQ(session->survival->HiScore, 18);
    EXPECT_EQ(session->game->AccumulatedScore, 130);
    EXPECT_FALSE(session->settings->IsNewPlayer);
    EXPECT_FALSE(session->settings->IsAudioOn.Value());
    EXPECT_EQ(session->settings->Language.Value(), "es");
}

// One load to try. A null file pointer means that file is not written at all, which differs from
// the text "null", a file whose whole content is the JSON literal.
struct LoadCase {
    const char* name;
    const char* settingsFile;
    const char* progressFile;
    // May be empty. It sets live values after the session is built and before the launch loads the
    // files, so a check can tell a value that was replaced from one that was left alone.
    std::function<void(GameSession&)> before;
    // Must be set, as it is called without a test for emptiness.
    std::function<void(const GameSession&)> check;
};

class LoadedValues : public SaveFiles, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadedValues, FollowTheFile) {
    const auto& c = GetParam();
    if (c.settingsFile != nullptr) {
        folder.Write("SettingsData.json", c.settingsFile);
    }
    if (c.progressFile != nullptr) {
        folder.Write("GameData.json", c.progressFile);
    }
    session.emplace(folder.Path());
    if (c.before) {
        c.before(*session);
    }
    session->Launch();
    c.check(*session);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFiles, LoadedValues,
    ::testing::Values(
        LoadCase{"AudioNullTurnsTheAudioOff", R"({"IsAudioOn": null})", nullptr, nullptr,
                 [](const GameSession& s) { EXPECT_FALSE(s.settings->IsAudioOn.Value()); }},
        // Settings saved before the language could be chosen follow the system's.
        LoadCase{"NoLanguageMemberFollowsTheSystem", R"({"IsAudioOn": false})", nullptr,
                 [](GameSession& s) { s.settings->Language.SetValue("de"); },
                 [](const GameSession& s) {
                     EXPECT_FALSE(s.settings->IsAudioOn.Value());
                     // The "de" set before the launch is gone: a settings file without the member
                     // still replaces the live language.
                     EXPECT_EQ(s.settings->Language.Value(), "");
                 }},
        LoadCase{"NoIsNewPlayerMemberLoadsAsNewPlayer", nullptr, R"({"AccumulatedScore": 5})", nullptr,
                 [](const GameSession& s) {
                     // A missing member and a null one differ: missing loads as true here, while
                     // null loads as false in the next case.
                     EXPECT_TRUE(s.settings->IsNewPlayer);
                     EXPECT_EQ(s.game->AccumulatedScore, 5);
                 }},
        LoadCase{"IsNewPlayerNullLoadsAsNotNew", nullptr, R"({"IsNewPlayer": null})", nullptr,
                 [](const GameSession& s) { EXPECT_FALSE(s.settings->IsNewPlayer); }},
        LoadCase{
            "NullsCountAsZero", nullptr,
            R"({"GameModes": {"Classic": {"HiScore": null}}, "AccumulatedScore": null, "RuntimeLoseCount": null})",
            [](GameSession& s) { s.classic->HiScore = 7; },
            [](const GameSession& s) {
                // An entry whose hi-score is null overwrites the live 7 with 0, unlike a mode with
                // no entry, which keeps it.
                EXPECT_EQ(s.classic->HiScore, 0);
                EXPECT_EQ(s.game->AccumulatedScore, 0);
                // A null count becomes 0 and does not fall back to LoseCountToEnableAds.
                EXPECT_EQ(s.settings->RuntimeLoseCountToEnableAds, 0);
            }},
        LoadCase{"AModeWithoutAnEntryKeepsItsLiveHiScore", nullptr,
                 R"({"GameModes": {"Survival": {"HiScore": 4}}})",
                 [](GameSession& s) { s.classic->HiScore = 7; },
                 [](const GameSession& s) {
                     // The load leaves Classic's 7 alone because the file names only Survival,
                     // which takes its 4.
                     EXPECT_EQ(s.classic->HiScore, 7);
                     EXPECT_EQ(s.survival->HiScore, 4);
                 }},
        LoadCase{"NullFilesGiveTheDefaults", "null", "null",
                 [](GameSession& s) {
                     // These values differ from the expected ones, so a load that skipped the null
                     // files would fail the checks.
                     s.classic->HiScore = 7;
                     s.game->AccumulatedScore = 3;
                     s.settings->IsSignedInLastTime = true;
                     s.settings->RuntimeLoseCountToEnableAds = 1;
                 },
                 [](const GameSession& s) {
                     EXPECT_TRUE(s.settings->IsAudioOn.Value());
                     EXPECT_EQ(s.classic->HiScore, 0);
                     EXPECT_EQ(s.game->AccumulatedScore, 0);
                     // A null progress file is not the same as no file: a first launch without
                     // files leaves IsNewPlayer true.
                     EXPECT_FALSE(s.settings->IsNewPlayer);
                     EXPECT_FALSE(s.settings->IsSignedInLastTime);
                     // With the whole record null, the count returns to its full starting value,
                     // not to the 0 that a null member gives.
                     EXPECT_EQ(s.settings->RuntimeLoseCountToEnableAds, s.settings->LoseCountToEnableAds);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFiles, ResumingSavesNothingAndPausingSaves) {
    session.emplace(folder.Path());
    session->Launch();
    session->engine.GetApplication().NotifyPause(false);
    EXPECT_EQ(Count(log, "Pause: False"), 1);
    EXPECT_TRUE(folder.Names().empty());

    Pause();
    EXPECT_EQ(Count(log, "Pause: True"), 1);
    EXPECT_EQ(Count(log, "GameSerializationController: Local game data saved successfully."), 1);
    EXPECT_EQ(Count(log, "GameSerializationController: Settings saved successfully."), 1);
}

TEST_F(SaveFiles, TheFirstQuitIsRefusedSavesOnceAndThenQuits) {
    session.emplace(folder.Path());
    session->Launch();
    auto& application = session->engine.GetApplication();
    session->game->AccumulatedScore = 21; // not yet copied by a frame: the quit save refreshes first

    EXPECT_FALSE(application.Quit());
    // The refused request finishes by itself within these frames, without a second call to Quit.
    session->Step(3);
    EXPECT_TRUE(application.IsQuitting());
    EXPECT_EQ(Count(log, "Trying to save while quitting"), 1);
    // The log line holds the full path, so only saves of the progress file are counted, not those
    // of the settings.
    const auto saved = "File saved: " + (folder.Path() / "GameData.json").string();
    EXPECT_EQ(Count(log, saved), 1);
    // The comma marks the end of the number, so a saved 210 would not match.
    EXPECT_NE(folder.Read("GameData.json").find("\"AccumulatedScore\": 21,"), std::string::npos);

    // Once the game is quitting, a request is granted at once and the count of saves stays at 1.
    EXPECT_TRUE(application.Quit());
    session->Step();
    EXPECT_EQ(Count(log, saved), 1);
}

TEST_F(SaveFiles, SigningInAndOutSavesTheProgress) {
    session.emplace(folder.Path(), "DefaultBackend");
    session->Launch();
    session->game->AccumulatedScore = 12;
    // The sign-in writes the records, so the 12 must reach them through a frame first. The same
    // holds for the 15 before the sign-out.
    session->Step();
    session->backend->RegisterOrAuthenticate("ann@example.com", "typed", "Ann", nullptr, nullptr);
    // No pause has happened, so this text was written by the sign-in itself.
    EXPECT_NE(folder.Read("GameData.json").find("\"AccumulatedScore\": 12,"), std::string::npos);

    session->game->AccumulatedScore = 15;
    session->Step();
    session->backend->SignOut();
    EXPECT_NE(folder.Read("GameData.json").find("\"AccumulatedScore\": 15,"), std::string::npos);
}

} // namespace
} // namespace zeroin::testing
