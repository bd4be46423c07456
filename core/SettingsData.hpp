#pragma once

#include "core/CustomScriptableObject.hpp"
#include "core/MonitoredVariable.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin {

class AGameModeScriptable;
class AGameSkinScriptable;

// The game's configuration, authored in the settings asset, then a few runtime settings the code keeps.
class SettingsData : public CustomScriptableObject {
public:
    std::int32_t TargetFramerate = 60;
    std::int32_t LoseCountToEnableAds = 5;
    std::int32_t AdsCurrencyCountPerEnabled = 2;
    std::int32_t MaxBoostersPerGame = 5;
    float BackgroundSwapInterval = 2.0F;
    float SplashScreenShowLength = 2.0F;
    std::vector<std::string> BackgroundSprites;
    std::vector<AGameModeScriptable*> GameModes;
    std::vector<AGameSkinScriptable*> GameSkins;
    std::vector<std::string> CreditsNames;
    std::vector<std::string> TipsText;

    std::int32_t RuntimeLoseCountToEnableAds = 0;
    std::int32_t RuntimeAdsCurrencyCount = 0;
    bool IsNewPlayer = true;
    bool IsSignedInLastTime = false;
    // The start-up load of the progress has been answered; until then IsNewPlayer may not be the player's.
    bool IsProgressLoaded = false;
    MonitoredVariable<bool> IsAudioOn{true};
    // The language the player chose ("de"), or "" for the system's.
    MonitoredVariable<std::string> Language{std::string()};
    // In percent, 0 to 100; the sound switch mutes both whatever they are.
    static constexpr std::int32_t DefaultMusicVolume = 60;
    static constexpr std::int32_t DefaultEffectsVolume = 100;
    MonitoredVariable<std::int32_t> MusicVolume{DefaultMusicVolume};
    MonitoredVariable<std::int32_t> EffectsVolume{DefaultEffectsVolume};
    // Shakes and cross-fades become cuts. Follows the system's wish until the player picks in the menu.
    MonitoredVariable<bool> IsReducedMotion{false};
    bool IsReducedMotionChosen = false;

    void Load(const platform::AuthoredFields& fields) override;

protected:
    void Reset() override;
};

} // namespace zeroin
