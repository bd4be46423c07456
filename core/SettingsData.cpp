#include "core/SettingsData.hpp"

#include "core/contracts/AGameModeScriptable.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"

namespace zeroin {

void SettingsData::Load(const platform::AuthoredFields& fields) {
    CustomScriptableObject::Load(fields);
    fields.Read("TargetFramerate", TargetFramerate);
    fields.Read("LoseCountToEnableAds", LoseCountToEnableAds);
    fields.Read("AdsCurrencyCountPerEnabled", AdsCurrencyCountPerEnabled);
    fields.Read("MaxBoostersPerGame", MaxBoostersPerGame);
    fields.Read("BackgroundSwapInterval", BackgroundSwapInterval);
    fields.Read("SplashScreenShowLength", SplashScreenShowLength);
    fields.Read("BackgroundSprites", BackgroundSprites);
    fields.ReadReferences("GameModes", GameModes);
    fields.ReadReferences("GameSkins", GameSkins);
    fields.Read("CreditsNames", CreditsNames);
    fields.Read("TipsText", TipsText);
}

void SettingsData::Reset() {
    RuntimeLoseCountToEnableAds = LoseCountToEnableAds;
    RuntimeAdsCurrencyCount = AdsCurrencyCountPerEnabled;
    IsNewPlayer = true;
    IsSignedInLastTime = false;
    IsProgressLoaded = false;
    IsAudioOn.Recreate(true);
    Language.Recreate(std::string());
    MusicVolume.Recreate(DefaultMusicVolume);
    EffectsVolume.Recreate(DefaultEffectsVolume);
    IsReducedMotion.Recreate(false);
    IsReducedMotionChosen = false;
}

} // namespace zeroin
