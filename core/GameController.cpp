#include "core/GameController.hpp"

#include "core/GameData.hpp"
#include "modes/GameModeScriptable.hpp"

#include <stdexcept>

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
    if (auto* mode = Game->GameMode.Value()) {
        mode->Update();
    }
}

void GameController::OnGameModeSet(GameModeScriptable* gameMode) {
    if (lastGameMode != nullptr) {
        lastGameMode->DeInit();
    }
    lastGameMode = gameMode;
    if (gameMode == nullptr) {
        throw std::logic_error("GameController: no game mode is selected");
    }
    gameMode->Init();
    gameMode->Start();
}

} // namespace zeroin
