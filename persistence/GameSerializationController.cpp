#include "persistence/GameSerializationController.hpp"

#include "core/ADebugger.hpp"
#include "core/ActionQueue.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"

#include <chrono>
#include <memory>

namespace zeroin {

namespace {

platform::Application& App() {
    return platform::EngineContext::Current().RunningEngine().GetApplication();
}

// Until the backend has answered every save it sent, or the time is up.
platform::Routine WaitForSaves(const ABackendScriptable* backend,
                               std::chrono::steady_clock::time_point giveUpAt) {
    co_await platform::WaitUntil{[backend, giveUpAt] {
        return !backend->HasPendingSaves() || std::chrono::steady_clock::now() >= giveUpAt;
    }};
}

} // namespace

void GameSerializationController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Backend->OnRegistered.SubscribeScoped(
        Handler<>::Of<&GameSerializationController::OnBackendRegistered>(this)));
    subscriptions.Add(Backend->OnAuthenticated.SubscribeScoped(
        Handler<>::Of<&GameSerializationController::OnBackendAuthenticated>(this)));
    subscriptions.Add(Backend->OnSignOut.SubscribeScoped(
        Handler<>::Of<&GameSerializationController::OnBackendSignedOut>(this)));
    subscriptions.Add(
        Backend->OnReset.SubscribeScoped(Handler<>::Of<&GameSerializationController::OnBackendReset>(this)));
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        Handler<GameStateType>::Of<&GameSerializationController::OnGameStateSet>(this)));
    subscriptions.Add(App().OnPause([this](bool paused) { OnApplicationPause(paused); }));
    subscriptions.Add(App().OnFocus([this](bool focused) { OnApplicationFocus(focused); }));
    if (!quitHook) {
        quitHook = App().AddQuitHook([this] { return OnWantsToQuit(); });
    }
}

void GameSerializationController::OnDisable() {
    subscriptions.Clear();
}

void GameSerializationController::Start() {
    Backend->Initialize();
    LoadData();
    hasReadDeviceFiles = true;
    NoteProgressLoaded();
}

void GameSerializationController::Update() {
    NoteProgressLoaded();
    UpdateData();
}

void GameSerializationController::NoteProgressLoaded() {
    if (!Settings->IsProgressLoaded && !Backend->IsLoadPending(gameDataKey)) {
        Settings->IsProgressLoaded = true;
    }
}

void GameSerializationController::OnApplicationPause(bool paused) {
    Debugger->Log(DebuggerType::Log, "Pause: {0}", {paused});
    if (paused) {
        SaveData();
    }
}

void GameSerializationController::OnApplicationFocus(bool focused) {
    Debugger->Log(DebuggerType::Log, "Focus: {0}", {focused});
}

bool GameSerializationController::OnWantsToQuit() {
    // A second request while the save runs waits for it, rather than cutting the cloud copy short.
    if (isSavingBeforeQuitting) {
        return false;
    }
    if (IsSavedBeforeQuitting) {
        return true;
    }
    // The first request is refused: the progress is saved first, and the save then asks to quit again.
    isSavingBeforeQuitting = true;
    const auto giveUpAt = std::chrono::steady_clock::now() + QuitSaveGrace;
    auto queue = std::make_shared<ActionQueue>("GameSerializationController: SaveBeforeQuitting", true);
    queue->AddAction([this] {
        Debugger->Log(DebuggerType::Log, "Trying to save while quitting", {});
        UpdateData();
        SaveData();
        IsSavedBeforeQuitting = true;
    });
    // The device files are written by now; the cloud copy gets a short while to arrive.
    queue->AddAction(WaitForSaves(Backend, giveUpAt));
    queue->AddAction(platform::WaitInstruction{platform::WaitEndOfFrame{}});
    queue->AddAction([this] {
        isSavingBeforeQuitting = false;
        App().Quit();
    });
    queue->Start();
    return false;
}

void GameSerializationController::LoadData() {
    Backend->LoadData(
        settingsDataKey, RecordKind::Of<SettingsData>(), BackendDataType::Local,
        [this](const RecordData& record) { OnSettingsLoaded(record.As<SettingsData>()); },
        [this] { OnSettingsDefaults(); });
    Backend->LoadData(
        gameDataKey, RecordKind::Of<GameData>(), BackendDataType::Automatic,
        [this](const RecordData& record) { OnGameDataLoaded(record.As<GameData>()); },
        [this] { OnGameDataDefaults(); });
}

void GameSerializationController::OnSettingsLoaded(const SettingsData& record) {
    settingsData = record;
    Settings->IsAudioOn.SetValue(settingsData.IsAudioOn.value_or(false));
    Settings->Language.SetValue(settingsData.Language.value_or(std::string()));
    Debugger->Log(DebuggerType::Log, "GameSerializationController: Setting loaded successfully.", {});
}

void GameSerializationController::OnSettingsDefaults() {
    Settings->IsAudioOn.SetValue(true);
    Settings->Language.SetValue(std::string());
    Debugger->Log(DebuggerType::Log, "GameSerializationController: No settings to load. Defaults loaded", {});
}

void GameSerializationController::OnGameDataLoaded(const GameData& record) {
    // A copy moved in: the mode map's entries have constant keys, so it cannot be assigned entry by entry.
    gameData = GameData(record);
    for (auto* mode : Settings->GameModes) {
        if (const auto entry = gameData.GameModes.find(mode->Name()); entry != gameData.GameModes.end()) {
            mode->HiScore = entry->second.HiScore.value_or(0);
            // A save from before play records has none: that hi-score is submitted bare.
            mode->HiScorePlay = entry->second.HiScorePlay.value_or(std::string());
        }
    }
    Game->AccumulatedScore = gameData.AccumulatedScore.value_or(0);
    Settings->IsNewPlayer = gameData.IsNewPlayer.value_or(false);
    Settings->RuntimeLoseCountToEnableAds = gameData.RuntimeLoseCount.value_or(0);
    Debugger->Log(DebuggerType::Log, "GameSerializationController: Game data loaded successfully.", {});
}

void GameSerializationController::OnGameDataDefaults() {
    for (auto* mode : Settings->GameModes) {
        mode->HiScore = 0;
        mode->HiScorePlay.clear();
    }
    Game->AccumulatedScore = 0;
    Settings->IsNewPlayer = false;
    Settings->IsSignedInLastTime = false;
    Settings->RuntimeLoseCountToEnableAds = Settings->LoseCountToEnableAds;
    Debugger->Log(DebuggerType::Log, "GameSerializationController: No game data to load. Defaults loaded.",
                  {});
}

void GameSerializationController::UpdateData() {
    settingsData.IsAudioOn = Settings->IsAudioOn.Value();
    settingsData.Language = Settings->Language.Value();
    // Entries of modes no longer offered stay in the record: a mode that comes back finds its hi-score.
    for (auto* mode : Settings->GameModes) {
        auto& entry = gameData.GameModes[mode->Name()];
        entry.HiScore = mode->HiScore;
        entry.HiScorePlay =
            mode->HiScorePlay.empty() ? std::nullopt : std::optional<std::string>(mode->HiScorePlay);
    }
    gameData.DataTimestamp = platform::Clock::LocalNow().ticks;
    gameData.AccumulatedScore = Game->AccumulatedScore;
    gameData.IsNewPlayer = Settings->IsNewPlayer;
    gameData.RuntimeLoseCount = Settings->RuntimeLoseCountToEnableAds;
}

void GameSerializationController::LogGameDataSaved() {
    Debugger->Log(DebuggerType::Log, "GameSerializationController: Local game data saved successfully.", {});
}

void GameSerializationController::LogGameDataFailed() {
    Debugger->Log(DebuggerType::Log, "GameSerializationController: Failed to save local game data.", {});
}

void GameSerializationController::SaveData() {
    // A pause or a quit can come before the first frame (a browser tab that opens hidden): the defaults
    // in memory then would overwrite the player's files before they were read.
    if (!hasReadDeviceFiles) {
        return;
    }
    Backend->SaveData(
        gameDataKey, RecordData::Of(gameData), BackendDataType::LocalAndCloud, [this] { LogGameDataSaved(); },
        [this] { LogGameDataFailed(); });
    Backend->SaveData(
        settingsDataKey, RecordData::Of(settingsData), BackendDataType::Local,
        [this] {
            Debugger->Log(DebuggerType::Log, "GameSerializationController: Settings saved successfully.", {});
        },
        [this] {
            Debugger->Log(DebuggerType::Log, "GameSerializationController: Failed to save settings.", {});
        });
}

void GameSerializationController::SubmitHiScore() {
    // Without a configured mode there is no leaderboard to submit to.
    auto* mode = Game->GameMode.Value();
    if (mode == nullptr) {
        return;
    }
    Backend->SubmitScoreToLeaderboard(mode->LeaderboardEventCode, static_cast<std::int64_t>(mode->HiScore),
                                      mode->HiScorePlay, nullptr, nullptr);
}

void GameSerializationController::OnBackendRegistered() {
    SaveData();
    SubmitHiScore();
}

void GameSerializationController::OnBackendAuthenticated() {
    LoadData();
    SubmitHiScore();
}

void GameSerializationController::OnBackendSignedOut() {
    SaveData();
}

void GameSerializationController::OnBackendReset() {
    for (auto* mode : Settings->GameModes) {
        if (gameData.GameModes.find(mode->Name()) != gameData.GameModes.end()) {
            mode->HiScore = 0;
            mode->HiScorePlay.clear();
        }
    }
    Game->AccumulatedScore = 0;
    Settings->IsNewPlayer = false;
    Settings->RuntimeLoseCountToEnableAds = 0;
    Backend->SaveData(
        gameDataKey, RecordData::Of(gameData), BackendDataType::Local, [this] { LogGameDataSaved(); },
        [this] { LogGameDataFailed(); });
}

void GameSerializationController::OnGameStateSet(GameStateType state) {
    if (state != GameStateType::Results) {
        return;
    }
    // On every Results, also a repeated one: the leaderboard keeps the best, so a repeat changes nothing.
    // The daily challenge ranks every attempt of the day, so each one goes with its record.
    auto* mode = Game->GameMode.Value();
    if (mode != nullptr && mode->SubmitsEveryPlay()) {
        Backend->SubmitScoreToLeaderboard(mode->LeaderboardEventCode, static_cast<std::int64_t>(Game->Score),
                                          mode->PlayRecordText(), nullptr, nullptr);
    } else if (Game->IsBeatHiScoreInCurrentGame) {
        SubmitHiScore();
    }
    // Deliberately more than the pause, quit and account saves: a finished play is saved at once, so a
    // crash or a power cut loses at most the play in progress. At the end of the frame, once every
    // handler of the results (the ads counter among them) has run.
    ActionTemplates::RunActionNextFrame("GameSerializationController: SaveFinishedPlay", [this] {
        UpdateData();
        SaveData();
    });
}

} // namespace zeroin
