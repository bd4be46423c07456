#include "core/GameController.hpp"

#include "core/GameData.hpp"
#include "core/SelectedAsset.hpp"
#include "modes/GameModeScriptable.hpp"

namespace zeroin {

namespace {
using ModeHandler = Handler<GameModeScriptable*>;
} // namespace

void GameController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(
        Game->GameMode.OnValueSet.SubscribeScoped(ModeHandler::Of<&GameController::OnGameModeSet>(this)));
}

void GameController::OnDisable() {
    subscriptions.Clear();
}

void GameController::Start() {
    OnGameModeSet(Game->GameMode.Value());
}

void GameController::Update() {
    UpdateSelectedAsset(Game->GameMode.Value());
}

void GameController::OnGameModeSet(GameModeScriptable* gameMode) {
    SwitchSelectedAsset(lastGameMode, gameMode, "GameController: no game mode is selected");
}

} // namespace zeroin
