#include "skins/GameMenuUiGameSkinController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"
#include "platform/ui/SceneFields.hpp"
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

// Applies the value GameSkin already holds, so the menu does not depend on a later set to get its
// sprites.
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

const platform::SceneFields<GameMenuUiGameSkinController>& GameMenuUiGameSkinController::Fields() {
    using C = GameMenuUiGameSkinController;
    static const platform::SceneFields<C> fields{
        platform::RefList("buttonBackgrounds", &C::buttonBackgrounds),
        platform::Ref("howToPlayIcon", &C::howToPlayIcon),
        platform::Ref("skinsIcon", &C::skinsIcon),
        platform::Ref("settingsIcon", &C::settingsIcon),
        platform::Ref("leaderboardsIcon", &C::leaderboardsIcon),
        platform::Ref("shareIcon", &C::shareIcon),
    };
    return fields;
}

} // namespace zeroin
