#include "skins/GameSettingsController.hpp"

#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "platform/Engine.hpp"

namespace zeroin {

namespace {
using FlagHandler = Handler<bool>;
}

void GameSettingsController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Settings->IsAudioOn.OnValueSet.SubscribeScoped(
        FlagHandler::Of<&GameSettingsController::OnIsAudioSet>(this)));
}

void GameSettingsController::OnDisable() {
    subscriptions.Clear();
}

void GameSettingsController::Start() {
    platform::Engine::Current().GetApplication().SetTargetFrameRate(Settings->TargetFramerate);
    DecideTutorial();
    OnIsAudioSet(Settings->IsAudioOn.Value());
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
    platform::Engine::Current().GetAudio().SetMuted(!value);
}

} // namespace zeroin
