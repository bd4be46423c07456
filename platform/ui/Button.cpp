#include "platform/ui/Button.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/UiTree.hpp"

namespace zeroin::platform {

void Button::ClickEvent::Invoke() const {
    const auto snapshot = listeners;
    for (const auto& listener : snapshot) {
        listener();
    }
}

double Button::NextChangeIn() const {
    const auto& engine = EngineContext::Current().RunningEngine();
    return Pressed(engine.Time()) > 0.0F ? 0.0 : NoChangeDue;
}

float Button::Pressed(double now) const {
    // A negative press time means no tap yet; a clock behind the tap also shows no press.
    if (pressedAt < 0.0 || now < pressedAt || now - pressedAt >= PressSeconds) {
        return 0.0F;
    }
    // 0.03 s after the tap this gives 1 - 0.03 / 0.15 = 0.8.
    return static_cast<float>(1.0 - (now - pressedAt) / PressSeconds);
}

bool Button::AcceptsInput() const {
    return interactable && IsActiveAndEnabled() && UiTree::AcceptsInput(Owner());
}

void Button::Click(bool forced) {
    if (forced || AcceptsInput()) {
        OnClick.Invoke();
    }
}

} // namespace zeroin::platform
