#include "skins/BackgroundUiGameSkinController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/UiImage.hpp"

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

const platform::SceneFields<BackgroundUiGameSkinController>& BackgroundUiGameSkinController::Fields() {
    using C = BackgroundUiGameSkinController;
    static const platform::SceneFields<C> fields{
        platform::Ref("background1", &C::background1),
        platform::Ref("background2", &C::background2),
    };
    return fields;
}

} // namespace zeroin
