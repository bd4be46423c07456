#pragma once

#include "platform/engine/Component.hpp"

namespace zeroin::platform {

// Switches input for everything under its object at once, and fades it.
class CanvasGroup : public Component {
public:
    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    float Alpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }

private:
    bool interactable = true;
    float alpha = 1.0F;
};

} // namespace zeroin::platform
