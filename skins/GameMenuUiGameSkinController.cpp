/*
 * Copies sprites of the active skin onto the game menu's button backgrounds and icons.
 * OnGameSkinSet does the work, called by Start and by GameSkin's OnValueSet event while the
 * component is enabled.
 */
#include "skins/GameMenuUiGameSkinController.hpp"

#include "core/GameData.hpp"
#include "platform/ui/UiImage.hpp"
#include "skins/GameSkinScriptable.hpp"

namespace zeroin {

namespace {
using SkinHandler = Handler<GameSkinScriptable*>;
}

void GameMenuUiGameSkinController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameSkin.OnValueSet.SubscribeScoped(
        SkinHandler::Of<&GameMenuUiGameSkinController::OnGameSkinSet>(this)));
}

void GameMenuUiGameSkinController::OnDisable() {
    subscriptions.Clear();
}

// Applies the value GameSkin already holds, so the menu does not depend on a later set to get its
// sprites.
void GameMenuUiGameSkinController::Start() {
    OnGameSkinSet(Game->GameSkin.Value());
}

void GameMenuUiGameSkinController::OnGameSkinSet(GameSkinScriptable* gameSkin) {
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
