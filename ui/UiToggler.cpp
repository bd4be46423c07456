#include "ui/UiToggler.hpp"

#include "core/GameData.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/UiElement.hpp"

namespace zeroin {

namespace {
using StateHandler = Handler<GameStateType>;
}

void UiToggler::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(
        Game->GameState.OnValueSet.SubscribeScoped(StateHandler::Of<&UiToggler::OnGameStateSet>(this)));
}

void UiToggler::OnDisable() {
    subscriptions.Clear();
}

// Applies the state already held, without waiting for the next set.
void UiToggler::Start() {
    OnGameStateSet(Game->GameState.Value());
}

void UiToggler::OnGameStateSet(GameStateType state) {
    const bool on = state == toggleOnState;
    // This mode returns early, so visibility stays untouched.
    if (toggleType == ToggleType::CanvasGroupInteractable) {
        uiElement->Owner().GetComponent<platform::CanvasGroup>()->SetInteractable(on);
        return;
    }
    // Setting the same state twice calls Show or Hide at most once if visibility has already
    // changed.
    if (on && !uiElement->IsVisible()) {
        uiElement->Show(isInstantAction);
    } else if (!on && uiElement->IsVisible()) {
        uiElement->Hide(isInstantAction);
    }
}

const platform::SceneFields<UiToggler>& UiToggler::Fields() {
    using C = UiToggler;
    static const platform::SceneFields<C> fields{
        {
            platform::Ref("uiElement", &C::uiElement),
            platform::Choice("toggleOnState", &C::toggleOnState,
                             {{"GameMenu", GameStateType::GameMenu},
                              {"Game", GameStateType::Game},
                              {"Results", GameStateType::Results},
                              {"MainMenu", GameStateType::MainMenu},
                              {"Leaderboards", GameStateType::Leaderboards},
                              {"SkinsMenu", GameStateType::SkinsMenu},
                              {"Tutorial", GameStateType::Tutorial},
                              {"SplashScreen", GameStateType::SplashScreen},
                              {"Credits", GameStateType::Credits}}),
            platform::Choice("toggleType", &C::toggleType,
                             {{"UIElementActive", ToggleType::UIElementActive},
                              {"CanvasGroupInteractable", ToggleType::CanvasGroupInteractable}}),
            platform::Value("isInstantAction", &C::isInstantAction),
        },
        [](C& toggler, const platform::SceneFile::Refs& refs) {
            if (toggler.toggleType == ToggleType::CanvasGroupInteractable &&
                toggler.uiElement->Owner().GetComponent<platform::CanvasGroup>() == nullptr) {
                refs.Fail("a toggler of input needs a canvas group on its element");
            }
        }};
    return fields;
}

} // namespace zeroin
