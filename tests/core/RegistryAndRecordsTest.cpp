/*
 * Checks how the Singleton registry hands out shared assets by type, how enabling the assets
 * returns the game and settings records to their start state, and how components and the debugger
 * build on both. The fixture supplies the assets, the engine and the captured log; two tests do
 * without it. The registry reads its configuration at the first lookup, so it matters whether a
 * test edits the entries before or after its first Get.
 */
#include "../support/GameFixture.hpp"
#include "core/CustomMonoBehaviour.hpp"
#include "core/DefaultDebugger.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <typeinfo>
#include <unistd.h>

namespace zeroin {
namespace {

using GameFixture = testing::GameFixture;

TEST_F(GameFixture, RegistryLoadsItsConfigurationOnceAndAnswersByContractType) {
    EXPECT_EQ(Singleton::Get<SettingsData>(), settings);
    // Later changes to the configuration no longer matter: the registry is filled.
    assets.LoadAll<SingletonConfig>().front()->Singletons.clear();
    EXPECT_EQ(Singleton::Get<SettingsData>(), settings);
    EXPECT_EQ(Singleton::Get<ADebugger>(), debugger);
    EXPECT_EQ(Singleton::Get<ABackendScriptable>(), nullptr) << "an empty entry yields an empty reference";
    // The key is the exact contract type. A type without an entry throws, unlike a type whose
    // entry is empty, which yields null.
    EXPECT_THROW(Singleton::Get<DefaultDebugger>(), std::out_of_range) << "no search through base types";
}

TEST_F(GameFixture, RegistryFailsWithoutConfigurationOrOnAWrongType) {
    // Done before this test's first Get, since a filled registry would not notice. The wrong asset
    // is accepted here, and the mismatch shows up only when Get casts it.
    assets.LoadAll<SingletonConfig>().front()->Singletons[typeid(GameData)] = settings;
    EXPECT_THROW(Singleton::Get<GameData>(), std::bad_cast);

    // It is not passed to anything, yet the next lookup fails for want of a configuration instead
    // of with a bad cast: constructing a database makes it the one the registry reads.
    platform::AssetDatabase empty;
    EXPECT_THROW(Singleton::Get<GameData>(), std::runtime_error);
}

TEST_F(GameFixture, ResetsPutTheRecordsInTheirStartState) {
    int notified = 0;
    // Subscribed before the reset on purpose: the counter has to stay at 0 both through the reset
    // and through the assignment that follows it.
    game->GameState.OnValueSet.Subscribe(Handler<GameStateType>::From([&](GameStateType) { ++notified; }));
    game->Score = 12;
    game->TimerValue = 3.0F;
    settings->LoseCountToEnableAds = 5;
    settings->AdsCurrencyCountPerEnabled = 2;
    settings->IsNewPlayer = false;
    settings->IsSignedInLastTime = true;
    assets.EnableAll();

    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    EXPECT_EQ(game->GameMode.Value(), classic);
    EXPECT_EQ(game->GameSkin.Value(), nullptr) << "no skins authored here";
    EXPECT_EQ(game->TargetNumber.Value(), 0);
    ASSERT_NE(game->InputNumbers.Value(), nullptr);
    EXPECT_TRUE(game->InputNumbers.Value()->empty());
    EXPECT_EQ(game->Score, 0);
    EXPECT_EQ(game->TimerValue, 0.0F);

    game->GameState.SetValue(GameStateType::Game);
    EXPECT_EQ(notified, 0) << "subscriptions to the holders before the reset are gone";

    // The runtime counters are filled from the authored fields, which themselves survive the
    // reset.
    EXPECT_EQ(settings->RuntimeLoseCountToEnableAds, 5);
    EXPECT_EQ(settings->RuntimeAdsCurrencyCount, 2);
    EXPECT_TRUE(settings->IsNewPlayer);
    EXPECT_FALSE(settings->IsSignedInLastTime);
    EXPECT_TRUE(settings->IsAudioOn.Value());
}

TEST(SettingsDataDefaults, NewSettingsAssetCarriesTheConstructionValues) {
    // Built directly, without a database or an enabling step, so the values can come from
    // construction alone.
    const SettingsData fresh;
    EXPECT_EQ(fresh.TargetFramerate, 60);
    EXPECT_EQ(fresh.LoseCountToEnableAds, 5);
    EXPECT_EQ(fresh.AdsCurrencyCountPerEnabled, 2);
    EXPECT_EQ(fresh.MaxBoostersPerGame, 5);
    EXPECT_EQ(fresh.BackgroundSwapInterval, 2.0F);
    EXPECT_EQ(fresh.SplashScreenShowLength, 2.0F);
    EXPECT_TRUE(fresh.BackgroundSprites.empty());
    EXPECT_TRUE(fresh.GameModes.empty());
    EXPECT_TRUE(fresh.GameSkins.empty());
}

// Exposes what the base resolved.
struct Probe : CustomMonoBehaviour {
    GameData* game() const { return Game; }
    ADebugger* debugger() const { return Debugger; }
};

TEST_F(GameFixture, ComponentResolvesTheSameServicesEachTimeItIsEnabled) {
    assets.EnableAll();
    auto& probe = engine.CreateObject("probe").AddComponent<Probe>();
    EXPECT_EQ(probe.game(), game);
    EXPECT_EQ(probe.debugger(), debugger);
    // Switching the component off and on sends it through its enabling step a second time, where
    // it has to find the same services.
    probe.SetEnabled(false);
    probe.SetEnabled(true);
    EXPECT_EQ(probe.game(), game);
    EXPECT_EQ(probe.debugger(), debugger);
}

TEST_F(GameFixture, AssetWithoutResetOnPlayModeKeepsItsValues) {
    struct Kept : GameModeScriptable {
        // Set in the constructor, so the flag is already in place when EnableAll decides what to
        // reset.
        Kept() { ResetOnPlayMode = false; }
    };
    auto& kept = assets.Add<Kept>("Kept");
    kept.HiScore = 40;
    assets.EnableAll();
    EXPECT_EQ(kept.HiScore, 40);
    EXPECT_EQ(classic->HiScore, 0);
}

TEST_F(GameFixture, DebuggerWritesFormattedLinesAtTheirLevel) {
    assets.EnableAll();
    // Drops anything logged while the assets were enabled, so the counts and indices below start
    // from zero.
    log.entries.clear();
    debugger->Log(DebuggerType::Log, "File saved: {0}", {"/data/GameData.json"});
    debugger->Log(DebuggerType::Warning, "Pause: {0}", {true});
    debugger->Log(DebuggerType::Error, "no placeholders {{here}}", {});
    // The level 7 is none of the enumerators, and {0} has no argument. Formatting it would throw,
    // so the quiet return shows that the level is looked at first.
    debugger->Log(static_cast<DebuggerType>(7), "{0} never formatted", {});
    ASSERT_EQ(log.entries.size(), 3U);
    EXPECT_EQ(log.entries[0].level, platform::Log::Level::Information);
    EXPECT_EQ(log.entries[0].text, "File saved: /data/GameData.json");
    EXPECT_EQ(log.entries[1].level, platform::Log::Level::Warning);
    EXPECT_EQ(log.entries[1].text, "Pause: True");
    EXPECT_EQ(log.entries[2].text, "no placeholders {here}");
    // The error reaches the caller before a line is written, so the log still has three entries.
    EXPECT_THROW(debugger->Log(DebuggerType::Log, "{name}", {}), FormatError);
    EXPECT_EQ(log.entries.size(), 3U);
}

TEST(DefaultDebuggerSwitch, DisabledLogsNothingAndFormatsNothing) {
    testing::LogCapture log;
    platform::AssetDatabase database;
    // Must come before the folder is loaded, because the file names its type by this string.
    database.RegisterType<DefaultDebugger>("DefaultDebugger");
    // The process id keeps test runs at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("zeroin-debugger-switch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadFolder reads it.
    std::ofstream(folder / "debugger.json")
        << R"({"type": "DefaultDebugger", "name": "D", "fields": {"isEnabled": false}})";
    database.LoadFolder(folder);
    std::filesystem::remove_all(folder);
    auto* quiet = database.Find<DefaultDebugger>("D");
    ASSERT_NE(quiet, nullptr);
    // The unclosed brace would throw if it were formatted, so not throwing shows that the switch
    // is checked first.
    EXPECT_NO_THROW(quiet->Log(DebuggerType::Error, "{broken", {}));
    EXPECT_TRUE(log.entries.empty());
}

} // namespace
} // namespace zeroin
