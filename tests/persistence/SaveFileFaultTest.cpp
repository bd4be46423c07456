#include "platform/data/Json.hpp"
#include "tests/support/GameSession.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeroin::testing {
namespace {

using Progress = GameSerializationController::GameData;

// What stands under a save file's name instead of a save.
enum class Thing {
    Text,
    Fifo,
    LinkToDevZero,
    Folder,
    // A good save that this process may not read.
    UnreadableText,
};

struct BadFile {
    const char* name;
    Thing thing;
    std::string text;
};

// A save that every record reads: each takes its own members and ignores the rest.
const std::string GoodSave =
    R"({"GameModes": {"Classic": {"HiScore": 30}}, "AccumulatedScore": 77, "IsAudioOn": false, "UserName": "ann@example.com"})";

void Make(const BadFile& bad, const std::filesystem::path& path) {
    switch (bad.thing) {
    case Thing::Text:
    case Thing::UnreadableText:
        std::ofstream(path, std::ios::binary) << bad.text;
        if (bad.thing == Thing::UnreadableText) {
            std::filesystem::permissions(path, std::filesystem::perms::none);
        }
        return;
    case Thing::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return;
    case Thing::LinkToDevZero:
        std::filesystem::create_symlink("/dev/zero", path);
        return;
    case Thing::Folder:
        std::filesystem::create_directory(path);
        std::ofstream(path / "inside.json") << "{}";
        return;
    }
}

// Whether what lies at the path is the bad thing as it was made, looked at without opening it.
bool IsUnchanged(const BadFile& bad, const std::filesystem::path& path, const TempFolder& folder) {
    const auto status = std::filesystem::symlink_status(path);
    switch (bad.thing) {
    case Thing::Text:
    case Thing::UnreadableText:
        return std::filesystem::is_regular_file(status) && folder.Read(path.filename().string()) == bad.text;
    case Thing::Fifo:
        return std::filesystem::is_fifo(status);
    case Thing::LinkToDevZero:
        return std::filesystem::is_symlink(status) && std::filesystem::read_symlink(path) == "/dev/zero";
    case Thing::Folder:
        return std::filesystem::is_directory(status) && std::filesystem::exists(path / "inside.json");
    }
    return false;
}

// Failures name the case, not its bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class BadSaveFiles : public ::testing::TestWithParam<BadFile> {
protected:
    TempFolder folder;
    LogCapture log;
};

constexpr const char* SaveNames[] = {"GameData.json", "SettingsData.json", "UserInfoData.json"};

// The game starts as on a first launch and keeps what it found for whoever can mend it: a file that holds no
// save is moved aside as it is; a file that cannot be read stays where it is, and nothing is saved over it.
TEST_P(BadSaveFiles, StartWithDefaultsAndLoseNothing) {
    const BadFile& bad = GetParam();
    for (const char* name : SaveNames) {
        Make(bad, folder.Path() / name);
    }
    const bool unreadable = bad.thing == Thing::UnreadableText;
    {
        // Root reads every file; without the override it meets permissions as any player does.
        std::optional<WithoutFileAccessOverride> asPlayer;
        if (unreadable) {
            asPlayer.emplace();
        }
        std::optional<GameSession> session(std::in_place, folder.Path());
        session->classic->HiScore = 0;
        session->Launch();

        EXPECT_TRUE(session->settings->IsNewPlayer);
        EXPECT_TRUE(session->settings->IsAudioOn.Value());
        EXPECT_EQ(session->settings->RuntimeLoseCountToEnableAds, session->settings->LoseCountToEnableAds);
        EXPECT_EQ(session->backend->UserInfo().UserName, "LocalUser");
        EXPECT_EQ(session->classic->HiScore, 0);
        EXPECT_EQ(CountStartingWith(log, "GameSerializationController: No "), 0)
            << "a bad file counts as missing";
        EXPECT_EQ(CountStartingWith(log, "Save file "), 3);

        session->engine.GetApplication().NotifyPause(true);
        if (unreadable) {
            EXPECT_EQ(CountStartingWith(log, "File not saved: GameData cannot be read"), 1);
            EXPECT_EQ(CountStartingWith(log, "File not saved: SettingsData cannot be read"), 1);
        }
    }

    const auto names = folder.Names();
    if (unreadable) {
        ASSERT_EQ(names.size(), 3U);
        for (const char* name : SaveNames) {
            EXPECT_TRUE(IsUnchanged(bad, folder.Path() / name, folder)) << name;
        }
        return;
    }
    ASSERT_EQ(names.size(), 5U) << "the bad things kept aside, then the two files of the pause";
    int kept = 0;
    for (const auto& name : names) {
        if (name.find(".json.corrupt-") != std::string::npos) {
            ++kept;
            EXPECT_TRUE(IsUnchanged(bad, folder.Path() / name, folder)) << name;
        }
    }
    EXPECT_EQ(kept, 3);
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(folder.Path() / "GameData.json")));
    EXPECT_NO_THROW(platform::FromJson<Progress>(folder.Read("GameData.json")));
    EXPECT_NO_THROW(
        platform::FromJson<GameSerializationController::SettingsData>(folder.Read("SettingsData.json")));
}

// A small file nested far deeper than any save: opening and closing brackets around an innermost value.
std::string DeeplyNested(std::size_t levels, const std::string& open, const std::string& inner,
                         const std::string& close) {
    std::string text;
    text.reserve(levels * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < levels; ++i) {
        text += open;
    }
    text += inner;
    for (std::size_t i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    SaveFiles, BadSaveFiles,
    ::testing::Values(
        BadFile{"Truncated", Thing::Text, R"({"GameModes": {"Classic": {"HiSc)"},
        BadFile{"Empty", Thing::Text, ""},
        BadFile{"Garbage", Thing::Text, std::string("\x00\xff\x13garbage\x7f", 11)},
        BadFile{"WronglyTyped", Thing::Text,
                R"({"IsAudioOn": "yes", "AccumulatedScore": "lots", "UserName": 5})"},
        BadFile{"NotAnObject", Thing::Text, "[1, 2, 3]"},
        BadFile{"FloatOutOfRange", Thing::Text,
                R"({"IsAudioOn": 1e400, "AccumulatedScore": 1e400, "UserName": 1e400})"},
        BadFile{
            "IntegerOutOfRange", Thing::Text,
            R"({"IsAudioOn": 18446744073709551616, "AccumulatedScore": 2147483648, "UserName": -99999999999})"},
        BadFile{"DeepArrays", Thing::Text, DeeplyNested(100000, "[", "", "]")},
        BadFile{"DeepObjects", Thing::Text,
                DeeplyNested(60000, "{\"IsAudioOn\": true, \"GameModes\": ", "{}", "}")},
        BadFile{"Huge", Thing::Text,
                "{\"IsAudioOn\": true, \"UserName\": \"" + std::string(std::size_t{2} << 20U, 'x') + "\"}"},
        BadFile{"Fifo", Thing::Fifo, ""}, BadFile{"LinkToDevZero", Thing::LinkToDevZero, ""},
        BadFile{"Folder", Thing::Folder, ""}, BadFile{"Unreadable", Thing::UnreadableText, GoodSave}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the file can be read again, it is read before anything is saved over it: its progress is not lost to
// the defaults that stood in for it.
TEST(UnreadableSaveFile, IsReadOnceItCanBeAndOnlyThenSavedOver) {
    TempFolder folder;
    LogCapture log;
    folder.Write("GameData.json", GoodSave);
    const auto path = folder.Path() / "GameData.json";
    std::filesystem::permissions(path, std::filesystem::perms::none);
    std::optional<WithoutFileAccessOverride> asPlayer(std::in_place);
    GameSession session(folder.Path());
    session.classic->HiScore = 0;
    session.Launch();
    EXPECT_EQ(session.classic->HiScore, 0);
    session.engine.GetApplication().NotifyPause(true);
    EXPECT_EQ(CountStartingWith(log, "File not saved: GameData cannot be read"), 1);

    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    session.engine.GetApplication().NotifyPause(true);
    EXPECT_EQ(CountStartingWith(log, "File not saved: GameData has only now been read"), 1);
    EXPECT_EQ(session.classic->HiScore, 30);
    EXPECT_EQ(session.game->AccumulatedScore, 77);
    EXPECT_EQ(folder.Read("GameData.json"), GoodSave);

    session.Step();
    session.engine.GetApplication().NotifyPause(true);
    const auto saved = platform::FromJson<Progress>(folder.Read("GameData.json"));
    EXPECT_EQ(saved.GameModes.find("Classic")->second.HiScore, 30);
    EXPECT_EQ(saved.AccumulatedScore, 77);
}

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
            EXPECT_EQ(folder.Read("SettingsData.json"), "{\n  \"IsAudioOn\": true,\n  \"Language\": \"\",\n  "
                                                        "\"MusicVolume\": 60,\n  \"EffectsVolume\": 100,\n"
                                                        "  \"ReducedMotion\": null\n}");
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
