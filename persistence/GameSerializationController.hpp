#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "platform/data/Json.hpp"
#include "platform/engine/Application.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zeroin {

// Keeps the player's progress and settings across launches and devices: copies the live values into its
// records every frame, and loads and saves them through the backend at start, on pause, on quit and on
// account changes.
class GameSerializationController : public CustomMonoBehaviour {
public:
    struct GameModeData {
        std::optional<std::int32_t> HiScore;
        // The record of the play that reached it (protocol/PlayRecordFormat.hpp's text), submitted with it.
        std::optional<std::string> HiScorePlay;
    };

    // Progress, stored under "GameData". A value that holds nothing reads back as 0 or false.
    struct GameData {
        // By mode name; entries of modes no longer configured are kept and saved again.
        platform::JsonOrderedMap<GameModeData> GameModes;
        std::optional<std::int32_t> AccumulatedScore = 0;
        std::optional<std::int32_t> RuntimeLoseCount = 0;
        // Local wall-clock time in 100-nanosecond ticks since 0001-01-01: when the copies on the device and
        // in the cloud meet, the later one wins.
        std::optional<std::int64_t> DataTimestamp = 0;
        std::optional<bool> IsNewPlayer = true;
    };

    // Settings, stored under "SettingsData" on the device only.
    struct SettingsData {
        std::optional<bool> IsAudioOn = true;
        // "" follows the system; a file from before languages has none and reads as "".
        std::optional<std::string> Language = std::string();
    };

    bool IsSavedBeforeQuitting = false;
    // How long quitting waits for the cloud copy of the last save before it goes without.
    static constexpr std::chrono::seconds QuitSaveGrace{5};

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void OnBackendRegistered();
    void OnBackendAuthenticated();
    void OnBackendSignedOut();
    void OnBackendReset();
    void OnGameStateSet(GameStateType state);
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);
    bool OnWantsToQuit();

    void LoadData();
    // Tells the start-up settings once the first load of the progress has its answer.
    void NoteProgressLoaded();
    void UpdateData();
    void SaveData();
    void SubmitHiScore();
    void OnSettingsLoaded(const SettingsData& record);
    void OnSettingsDefaults();
    void OnGameDataLoaded(const GameData& record);
    void OnGameDataDefaults();
    void LogGameDataSaved();
    void LogGameDataFailed();

    GameData gameData;
    SettingsData settingsData;
    const std::string gameDataKey = "GameData";
    const std::string settingsDataKey = "SettingsData";
    platform::Subscriptions subscriptions;
    // Stays registered while the component is disabled; ends with the component.
    platform::Subscription quitHook;
    bool isSavingBeforeQuitting = false;
    bool hasReadDeviceFiles = false;
};

ZEROIN_JSON_RECORD(GameSerializationController::GameModeData, HiScore, HiScorePlay)
ZEROIN_JSON_RECORD(GameSerializationController::GameData, GameModes, AccumulatedScore, RuntimeLoseCount,
                   DataTimestamp, IsNewPlayer)
ZEROIN_JSON_RECORD(GameSerializationController::SettingsData, IsAudioOn, Language)

} // namespace zeroin
