#include "platform/ui/Button.hpp"

#include "platform/ui/UiTree.hpp"

namespace zeroin::platform {

void Button::ClickEvent::Invoke() const {
    const auto snapshot = listeners;
    for (const auto& listener : snapshot) {
        listener();
    }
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
