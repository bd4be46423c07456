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
    Settings->IsAudioOn.OnValueSet.Subscribe(FlagHandler::Of<&GameSettingsController::OnIsAudioSet>(this));
}

void GameSettingsController::OnDisable() {
    Settings->IsAudioOn.OnValueSet.Unsubscribe(FlagHandler::Of<&GameSettingsController::OnIsAudioSet>(this));
}

void GameSettingsController::Start() {
    platform::Engine::Current().GetApplication().SetTargetFrameRate(Settings->TargetFramerate);
    if (Settings->IsNewPlayer) {
        Game->GameState.SetValue(GameStateType::Tutorial);
        Settings->IsNewPlayer = false;
    }
    OnIsAudioSet(Settings->IsAudioOn.Value());
}

void GameSettingsController::OnIsAudioSet(bool value) {
    platform::Engine::Current().GetAudio().SetMuted(!value);
}

} // namespace zeroin
