#include "core/GameController.hpp"

#include "core/GameData.hpp"
#include "core/SelectedAsset.hpp"
#include "core/contracts/AGameModeScriptable.hpp"

namespace zeroin {

namespace {
using ModeHandler = Handler<AGameModeScriptable*>;
} // namespace

void GameController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(
        Game->GameMode.OnValueSet.SubscribeScoped(ModeHandler::Of<&GameController::OnGameModeSet>(this)));
}

void GameController::OnDisable() {
    // The active mode is not de-initialised: it keeps its play and its subscriptions for when this returns.
    subscriptions.Clear();
}

void GameController::Start() {
    OnGameModeSet(Game->GameMode.Value());
}

double GameController::NextChangeIn() const {
    const auto* mode = Game->GameMode.Value();
    return mode != nullptr ? mode->NextChangeIn() : NoChangeDue;
}

void GameController::Update() {
    UpdateSelectedAsset(Game->GameMode.Value());
}

void GameController::OnGameModeSet(AGameModeScriptable* gameMode) {
    SwitchSelectedAsset(lastGameMode, gameMode, "GameController: no game mode is selected");
}

} // namespace zeroin
