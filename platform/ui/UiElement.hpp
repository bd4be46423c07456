#pragma once

#include "platform/engine/Component.hpp"

#include <cstdint>
#include <string>

namespace zeroin::platform {

// A named screen element of a category, visible or hidden. Showing and hiding are instant or play a short
// fade and scale; the visible flag changes at once either way, the drawing follows the animation.
// Every element is in the registry from construction to destruction.
class UiElement : public Component {
public:
    static constexpr float AnimationSeconds = 0.2F;
    // A hidden element scales down to this while it fades out, and grows back from it.
    static constexpr float HiddenScale = 0.85F;

    UiElement(std::string name, std::string category, bool visible);
    ~UiElement() override;

    const std::string& UiName() const { return uiName; }
    const std::string& UiCategory() const { return uiCategory; }
    bool IsVisible() const { return visible; }

    void Show(bool instant);
    void Hide(bool instant);
    // A show, started or still to come, waits until this engine time before it starts to appear; the
    // element takes no input until then. An element already fully shown is left as it is.
    void HoldShowUntil(double time);
    bool IsHeld() const;

    // How far the element is shown, 0 to 1, with the animation at the engine's current time.
    float Presence() const;
    float Scale() const;
    bool IsAnimating() const { return Presence() != (visible ? 1.0F : 0.0F); }
    // A held show is due when its hold ends, and every frame of the fade.
    double NextChangeIn() const override;
    // A modal element, while shown, takes the back key from everything under it.
    bool IsModal() const { return modal; }
    void SetModal(bool value) { modal = value; }
    // Grows with every show, so the most recently shown element can be told apart.
    std::uint64_t ShowOrder() const { return showOrder; }

private:
    void StartTransition(bool toVisible, bool instant);

    std::string uiName;
    std::string uiCategory;
    bool visible;
    bool modal = false;
    float fromPresence;
    double transitionStart = 0.0;
    double showHeldUntil = 0.0;
    std::uint64_t showOrder = 0;
};

} // namespace zeroin::platform
