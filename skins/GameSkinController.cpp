#include "skins/GameSkinController.hpp"

#include "core/GameData.hpp"
#include "skins/GameSkinScriptable.hpp"

namespace zeroin {

namespace {
using SkinHandler = Handler<GameSkinScriptable*>;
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
    if (auto* skin = Game->GameSkin.Value()) {
        skin->Update();
    }
}

void GameSkinController::OnGameSkinSet(GameSkinScriptable* gameSkin) {
    if (lastGameSkin != nullptr) {
        lastGameSkin->DeInit();
    }
    lastGameSkin = gameSkin;
    gameSkin->Init();
    gameSkin->Start();
}

} // namespace zeroin
