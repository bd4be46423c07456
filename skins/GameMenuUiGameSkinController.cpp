#include "skins/GameMenuUiGameSkinController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"
#include "platform/ui/UiImage.hpp"

namespace zeroin {

namespace {
using SkinHandler = Handler<AGameSkinScriptable*>;
}

void GameMenuUiGameSkinController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameSkin.OnValueSet.SubscribeScoped(
        SkinHandler::Of<&GameMenuUiGameSkinController::OnGameSkinSet>(this)));
}

void GameMenuUiGameSkinController::OnDisable() {
    subscriptions.Clear();
}

void GameMenuUiGameSkinController::Start() {
    OnGameSkinSet(Game->GameSkin.Value());
}

void GameMenuUiGameSkinController::OnGameSkinSet(AGameSkinScriptable* gameSkin) {
    for (auto* background : buttonBackgrounds) {
        background->SetSprite(gameSkin->RectangleButtonSprite);
    }
    howToPlayIcon->SetSprite(gameSkin->HowToPlaySprite);
    skinsIcon->SetSprite(gameSkin->SkinsSprite);
    settingsIcon->SetSprite(gameSkin->SettingsSprite);
    leaderboardsIcon->SetSprite(gameSkin->LeaderboardsSprite);
    shareIcon->SetSprite(gameSkin->ShareSprite);
}

} // namespace zeroin
