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
} // namespace

void GameSettingsController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Settings->IsAudioOn.OnValueSet.SubscribeScoped(
        FlagHandler::Of<&GameSettingsController::OnIsAudioSet>(this)));
    subscriptions.Add(Settings->Language.OnValueSet.SubscribeScoped(
        TextHandler::Of<&GameSettingsController::OnLanguageSet>()));
}

void GameSettingsController::OnDisable() {
    subscriptions.Clear();
}

void GameSettingsController::Start() {
    platform::EngineContext::Current().RunningEngine().GetApplication().SetTargetFrameRate(
        Settings->TargetFramerate);
    DecideTutorial();
    OnIsAudioSet(Settings->IsAudioOn.Value());
    OnLanguageSet(Settings->Language.Value());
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

void GameSettingsController::OnIsAudioSet(bool value) {
    platform::EngineContext::Current().RunningEngine().GetAudio().SetMuted(!value);
}

void GameSettingsController::OnLanguageSet(const std::string& language) {
    if (language.empty()) {
        platform::Strings::Select(platform::SystemLocales());
    } else {
        platform::Strings::Select(std::string_view(language));
    }
}

} // namespace zeroin
