#include "skins/MainMenuUiGameSkinController.hpp"

#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/UiImage.hpp"

namespace zeroin {

namespace {
using SkinHandler = Handler<AGameSkinScriptable*>;
using FlagHandler = Handler<bool>;
} // namespace

void MainMenuUiGameSkinController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameSkin.OnValueSet.SubscribeScoped(
        SkinHandler::Of<&MainMenuUiGameSkinController::OnGameSkinSet>(this)));
    subscriptions.Add(Settings->IsAudioOn.OnValueSet.SubscribeScoped(
        FlagHandler::Of<&MainMenuUiGameSkinController::OnIsAudioSet>(this)));
}

void MainMenuUiGameSkinController::OnDisable() {
    subscriptions.Clear();
}

void MainMenuUiGameSkinController::Start() {
    OnGameSkinSet(Game->GameSkin.Value());
    OnIsAudioSet(Settings->IsAudioOn.Value());
}

void MainMenuUiGameSkinController::OnGameSkinSet(AGameSkinScriptable* gameSkin) {
    for (auto* background : buttonBackgrounds) {
        background->SetSprite(gameSkin->RectangleButtonSprite);
    }
    backToGameIcon->SetSprite(gameSkin->BackToGameSprite);
}

void MainMenuUiGameSkinController::OnIsAudioSet(bool value) {
    // The event carries just the flag, so the skin is read at the moment of the call and must
    // already be selected.
    const auto* skin = Game->GameSkin.Value();
    audioIcon->SetSprite(value ? skin->AudioOnSprite : skin->AudioOffSprite);
}

const platform::SceneFields<MainMenuUiGameSkinController>& MainMenuUiGameSkinController::Fields() {
    using C = MainMenuUiGameSkinController;
    static const platform::SceneFields<C> fields{
        platform::RefList("buttonBackgrounds", &C::buttonBackgrounds),
        platform::Ref("backToGameIcon", &C::backToGameIcon),
        platform::Ref("audioIcon", &C::audioIcon),
    };
    return fields;
}

} // namespace zeroin
