/*
 * Each game state set while the component is enabled is compared with one chosen state, and the
 * result drives either visibility or interactability.
 */
#include "ui/UiToggler.hpp"

#include "core/GameData.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/ui/CanvasGroup.hpp"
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

} // namespace zeroin
