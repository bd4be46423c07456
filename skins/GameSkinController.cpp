#include "skins/GameSkinController.hpp"

#include "core/GameData.hpp"
#include "core/SelectedAsset.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"

namespace zeroin {

namespace {
using SkinHandler = Handler<AGameSkinScriptable*>;
}

void GameSkinController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(
        Game->GameSkin.OnValueSet.SubscribeScoped(SkinHandler::Of<&GameSkinController::OnGameSkinSet>(this)));
}

void GameSkinController::OnDisable() {
    subscriptions.Clear();
}

void GameSkinController::Start() {
    OnGameSkinSet(Game->GameSkin.Value());
}

void GameSkinController::Update() {
    UpdateSelectedAsset(Game->GameSkin.Value());
}

void GameSkinController::OnGameSkinSet(AGameSkinScriptable* gameSkin) {
    SwitchSelectedAsset(lastGameSkin, gameSkin, "GameSkinController: no skin is selected");
}

} // namespace zeroin
