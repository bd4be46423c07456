#include "skins/BackgroundUiGameSkinController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"

namespace zeroin {

namespace {
using SkinHandler = Handler<AGameSkinScriptable*>;
}

void BackgroundUiGameSkinController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameSkin.OnValueSet.SubscribeScoped(
        SkinHandler::Of<&BackgroundUiGameSkinController::OnGameSkinSet>(this)));
}

void BackgroundUiGameSkinController::OnDisable() {
    subscriptions.Clear();
}

void BackgroundUiGameSkinController::Start() {
    OnGameSkinSet(Game->GameSkin.Value());
}

void BackgroundUiGameSkinController::OnGameSkinSet(AGameSkinScriptable* gameSkin) {
    gameSkin->DoBackgroundsBehaviour(background1, background2);
}

} // namespace zeroin
