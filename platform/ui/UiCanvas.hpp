#pragma once

#include "platform/ui/UiTypes.hpp"

namespace zeroin::platform {

// Maps the reference canvas onto the window's pixels: scaled uniformly to fit, centred.
class UiCanvas {
public:
    explicit UiCanvas(float pixelWidth = ReferenceWidth, float pixelHeight = ReferenceHeight);

    float Scale() const { return scale; }
    Vec2 ToReference(Vec2 pixel) const;
    Rect ToPixels(const Rect& reference) const;

private:
    float scale;
    Vec2 offset;
};

} // namespace zeroin::platform
