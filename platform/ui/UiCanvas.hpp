#pragma once

#include "platform/ui/UiTypes.hpp"

namespace zeroin::platform {

// Maps the reference canvas onto the window's pixels: scaled uniformly to fit, centred. The window's
// whole area, in reference units, is at least the reference canvas: screens that fill their parent
// reach its edges.
class UiCanvas {
public:
    explicit UiCanvas(float pixelWidth = ReferenceWidth, float pixelHeight = ReferenceHeight);

    float Scale() const { return scale; }
    Rect Visible() const;

    // The window's area in reference units, of the canvas the front end draws on now.
    static Rect VisibleArea();
    static void SetVisibleArea(Rect area);
    Vec2 ToReference(Vec2 pixel) const;
    Rect ToPixels(const Rect& reference) const;

private:
    float scale;
    Vec2 offset;
};

} // namespace zeroin::platform
