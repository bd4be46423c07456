#include "skins/GameSettingsController.hpp"

#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/SystemLocale.hpp"

namespace zeroin {

namespace {
using FlagHandler = Handler<bool>;
using TextHandler = Handler<std::string>;
using PercentHandler = Handler<std::int32_t>;

platform::Audio& TheAudio() {
    return platform::EngineContext::Current().RunningEngine().GetAudio();
}

float Fraction(std::int32_t percent) {
    return static_cast<float>(percent) / 100.0F;
}
} // namespace

void GameSettingsController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Settings->IsAudioOn.OnValueSet.SubscribeScoped(
        FlagHandler::Of<&GameSettingsController::OnIsAudioSet>(this)));
    subscriptions.Add(Settings->Language.OnValueSet.SubscribeScoped(
        TextHandler::Of<&GameSettingsController::OnLanguageSet>()));
    subscriptions.Add(Settings->MusicVolume.OnValueSet.SubscribeScoped(
        PercentHandler::Of<&GameSettingsController::OnMusicVolumeSet>()));
    subscriptions.Add(Settings->EffectsVolume.OnValueSet.SubscribeScoped(
        PercentHandler::Of<&GameSettingsController::OnEffectsVolumeSet>()));
    subscriptions.Add(platform::EngineContext::Current().RunningEngine().GetApplication().OnReducedMotion(
        [this](bool reduce) { OnSystemReducedMotion(reduce); }));
}

void GameSettingsController::OnDisable() {
    subscriptions.Clear();
}

void GameSettingsController::Start() {
    platform::EngineContext::Current().RunningEngine().GetApplication().SetTargetFrameRate(
        Settings->TargetFramerate);
    DecideTutorial();
    OnSystemReducedMotion(
        platform::EngineContext::Current().RunningEngine().GetApplication().PrefersReducedMotion());
    OnMusicVolumeSet(Settings->MusicVolume.Value());
    OnEffectsVolumeSet(Settings->EffectsVolume.Value());
    OnIsAudioSet(Settings->IsAudioOn.Value());
    OnLanguageSet(Settings->Language.Value());
    TheAudio().PlayMusic(MusicName);
}

void GameSettingsController::Update() {
    DecideTutorial();
}

void GameSettingsController::DecideTutorial() {
    // A returning player's progress may still be on its way from the cloud.
    // FIXME: on a fresh device with the service down, the load's timeout holds the tutorial back up to 10 s.
    if (isTutorialDecided || !Settings->IsProgressLoaded) {
        return;
    }
    isTutorialDecided = true;
    if (Settings->IsNewPlayer) {
        Game->GameState.SetValue(GameStateType::Tutorial);
        Settings->IsNewPlayer = false;
    }
}

void GameSettingsController::OnSystemReducedMotion(bool reduce) {
    // The player's own choice in the menu stands over the system's.
    if (!Settings->IsReducedMotionChosen) {
        Settings->IsReducedMotion.SetValue(reduce);
    }
}

void GameSettingsController::OnIsAudioSet(bool value) {
    TheAudio().SetMuted(!value);
}

void GameSettingsController::OnMusicVolumeSet(std::int32_t percent) {
    TheAudio().SetMusicVolume(Fraction(percent));
}

void GameSettingsController::OnEffectsVolumeSet(std::int32_t percent) {
    TheAudio().SetEffectsVolume(Fraction(percent));
}

void GameSettingsController::OnLanguageSet(const std::string& language) {
    if (language.empty()) {
        platform::Strings::Select(platform::SystemLocales());
    } else {
        platform::Strings::Select(std::string_view(language));
    }
}

} // namespace zeroin
