#include "skins/SkinsMenuUiController.hpp"

#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace zeroin {

namespace {
using SkinHandler = Handler<AGameSkinScriptable*>;
}

void SkinsMenuUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameSkin.OnValueSet.SubscribeScoped(
        SkinHandler::Of<&SkinsMenuUiController::OnGameSkinSet>(this)));
    // A second enable must not double every click.
    if (!clicksConnected) {
        clicksConnected = true;
        backToGameButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::GameMenu); });
        prevSkinButton->OnClick.AddListener([this] { PreviousSkin(); });
        nextSkinButton->OnClick.AddListener([this] { NextSkin(); });
    }
}

void SkinsMenuUiController::OnDisable() {
    // Drops the skin subscription but not the click listeners, which is why clicksConnected stays
    // true for the next enable.
    subscriptions.Clear();
}

void SkinsMenuUiController::Start() {
    OnGameSkinSet(Game->GameSkin.Value());
}

void SkinsMenuUiController::OnGameSkinSet(AGameSkinScriptable* gameSkin) {
    skinNameText->SetText(gameSkin->Name());
}

int SkinsMenuUiController::CurrentIndex() const {
    const auto& skins = Settings->GameSkins;
    const auto at = std::find(skins.begin(), skins.end(), Game->GameSkin.Value());
    // -1 marks an active skin that is not in the list; both callers turn it into a valid step.
    return at == skins.end() ? -1 : static_cast<int>(at - skins.begin());
}

void SkinsMenuUiController::PreviousSkin() {
    const auto& skins = Settings->GameSkins;
    int i = CurrentIndex();
    // Index 0 and the -1 of an unlisted skin both wrap to the end: with three skins, i becomes 3
    // and skin 2 is chosen. An empty list makes at() throw.
    if (i < 1) {
        i = static_cast<int>(skins.size());
    }
    Game->GameSkin.SetValue(skins.at(static_cast<std::size_t>(i - 1)));
}

void SkinsMenuUiController::NextSkin() {
    const auto& skins = Settings->GameSkins;
    const int i = CurrentIndex();
    const int count = static_cast<int>(skins.size());
    // With three skins, index 1 leads to 2 and index 2 wraps to 0; an unlisted skin, -1, also
    // leads to 0.
    Game->GameSkin.SetValue(skins.at(i < count - 1 ? static_cast<std::size_t>(i + 1) : 0));
}

const platform::SceneFields<SkinsMenuUiController>& SkinsMenuUiController::Fields() {
    using C = SkinsMenuUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("backToGameButton", &C::backToGameButton),
        platform::Ref("skinNameText", &C::skinNameText),
        platform::Ref("prevSkinButton", &C::prevSkinButton),
        platform::Ref("nextSkinButton", &C::nextSkinButton),
    };
    return fields;
}

} // namespace zeroin
