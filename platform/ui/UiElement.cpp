#include "platform/ui/UiElement.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/UiRegistry.hpp"

#include <algorithm>

namespace zeroin::platform {

namespace {
// The order elements were last shown in, across every element: the modal shown last takes the input.
struct ShowOrders {
    std::uint64_t last = 0;
};

std::uint64_t NextShowOrder() {
    return ++EngineContext::Current().Slot<ShowOrders>().last;
}

double Now() {
    return EngineContext::Current().HasRunningEngine() ? EngineContext::Current().RunningEngine().Time()
                                                       : 0.0;
}
} // namespace

UiElement::UiElement(std::string name, std::string category, bool visible)
    : uiName(std::move(name)),
      uiCategory(std::move(category)),
      visible(visible),
      fromPresence(visible ? 1.0F : 0.0F) {
    if (visible) {
        showOrder = NextShowOrder();
    }
    UiRegistry::Add(*this);
}

UiElement::~UiElement() {
    UiRegistry::Remove(*this);
}

void UiElement::Show(bool instant) {
    StartTransition(true, instant);
    showOrder = NextShowOrder();
}

void UiElement::Hide(bool instant) {
    StartTransition(false, instant);
}

void UiElement::StartTransition(bool toVisible, bool instant) {
    // A transition reversed halfway starts from where the drawing is, not from the end.
    fromPresence = instant ? (toVisible ? 1.0F : 0.0F) : Presence();
    visible = toVisible;
    transitionStart = toVisible ? std::max(Now(), showHeldUntil) : Now();
}

void UiElement::HoldShowUntil(double time) {
    showHeldUntil = std::max(showHeldUntil, time);
    if (visible && Presence() < 1.0F) {
        transitionStart = std::max(transitionStart, showHeldUntil);
    }
}

bool UiElement::IsHeld() const {
    return visible && Now() < transitionStart;
}

double UiElement::NextChangeIn() const {
    if (!IsAnimating()) {
        return NoChangeDue;
    }
    return std::max(0.0, transitionStart - Now());
}

float UiElement::Presence() const {
    const float target = visible ? 1.0F : 0.0F;
    const auto progress = static_cast<float>((Now() - transitionStart) / AnimationSeconds);
    // Equal ends cover instant changes, which need no time to pass.
    if (progress >= 1.0F || fromPresence == target) {
        return target;
    }
    return fromPresence + (target - fromPresence) * std::clamp(progress, 0.0F, 1.0F);
}

float UiElement::Scale() const {
    const float p = Presence();
    // Ease out: quick at first, settling at the end.
    const float eased = 1.0F - (1.0F - p) * (1.0F - p);
    // Halfway, p = 0.5 eases to 0.75 and the scale is 0.85 + 0.15 * 0.75 = 0.9625.
    return HiddenScale + (1.0F - HiddenScale) * eased;
}

} // namespace zeroin::platform
