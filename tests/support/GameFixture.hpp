#pragma once

#include "app/GameAssetTypes.hpp"
#include "core/ActionQueue.hpp"
#include "core/DefaultDebugger.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "core/contracts/AAdsScriptable.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/ANativeShareScriptable.hpp"
#include "core/contracts/AUiScriptable.hpp"
#include "modes/BoosterData.hpp"
#include "modes/ClassicGameMode.hpp"
#include "modes/SurvivalGameMode.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/os/Log.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::testing {

// Captures the platform log for the life of the fixture.
class LogCapture {
public:
    struct Entry {
        platform::Log::Level level;
        std::string text;
    };

    // SetSink returns the sink it replaces, which is kept for the destructor. Captures may nest,
    // but they must end in reverse order or a stale sink is put back.
    LogCapture()
        : previous(platform::Log::SetSink([this](platform::Log::Level level, std::string_view text) {
              entries.push_back({level, std::string(text)});
          })) {}
    ~LogCapture() { platform::Log::SetSink(std::move(previous)); }
    // The installed sink holds this object's address, so a copy or move would leave it writing to
    // the wrong place.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Declared before previous, whose initializer installs the sink: members are built in this
    // order, so the list exists before a line can arrive.
    std::vector<Entry> entries;

private:
    platform::Log::Sink previous;
};

// An engine, a recording audio manager and an asset database with the records, the debug log and two modes
// at their construction values, made in code; the registry configuration maps the other services to none.
class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        auto recording = std::make_unique<platform::RecordingAudio>();
        audio = recording.get();
        engine.SetAudio(std::move(recording));
        // The types are registered before any asset of them is added.
        RegisterGameAssetTypes(assets);
        game = &assets.Add<GameData>("GameData");
        settings = &assets.Add<SettingsData>("SettingsData");
        debugger = &assets.Add<DefaultDebugger>("DefaultDebugger");
        classic = &assets.Add<ClassicGameMode>("Classic");
        survival = &assets.Add<SurvivalGameMode>("Survival");
        settings->GameModes = {classic, survival};
        settings->TipsText = {"Tap the big tiles first."};
        auto& config = assets.Add<SingletonConfig>("SingletonConfig");
        // Keyed by the type that Singleton::Get is asked for, which for a service is the abstract
        // one: ADebugger leads to the DefaultDebugger asset.
        config.Singletons = {{typeid(GameData), game},          {typeid(SettingsData), settings},
                             {typeid(ADebugger), debugger},     {typeid(ABackendScriptable), nullptr},
                             {typeid(AAdsScriptable), nullptr}, {typeid(ANativeShareScriptable), nullptr},
                             {typeid(AUiScriptable), nullptr}};
    }

    // Sets four fields and leaves the rest at their construction values; the caller can change
    // more through the returned reference.
    BoosterData& AddBooster(const std::string& name, float timer, int score, int lives, int price = 10) {
        auto& booster = assets.Add<BoosterData>(name);
        booster.Timer = timer;
        booster.Score = score;
        booster.LifeCount = lives;
        booster.Price = price;
        return booster;
    }

    void Step(float seconds = 1.0F / 60.0F) { engine.Step(seconds); }
    void StepFor(float seconds, float frame = 0.1F) {
        // Rounds to the nearest whole frame, because a float quotient can fall just below the
        // intended count and truncation would lose a frame. StepFor(0.52F) runs 5 frames, and less
        // than half a frame runs none.
        const auto frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i) {
            engine.Step(frame);
        }
    }
    std::size_t CountPlayed(const std::string& sound) const {
        // Played() must return a reference to one list, as begin and end come from separate calls.
        return static_cast<std::size_t>(std::count(audio->Played().begin(), audio->Played().end(), sound));
    }

    // First member, so it records while the engine and assets are built and is still there when
    // they are destroyed.
    LogCapture log;
    platform::Engine engine;
    platform::AssetDatabase assets;
    platform::RecordingAudio* audio = nullptr;
    GameData* game = nullptr;
    SettingsData* settings = nullptr;
    DefaultDebugger* debugger = nullptr;
    ClassicGameMode* classic = nullptr;
    SurvivalGameMode* survival = nullptr;
};

} // namespace zeroin::testing
