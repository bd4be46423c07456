#include "platform/ui/UiCanvas.hpp"

#include "platform/engine/EngineContext.hpp"

#include <algorithm>

namespace zeroin::platform {

UiCanvas::UiCanvas(float pixelWidth, float pixelHeight)
    : scale(std::max(std::min(pixelWidth / ReferenceWidth, pixelHeight / ReferenceHeight), 1e-6F)),
      offset{(pixelWidth - ReferenceWidth * scale) / 2.0F, (pixelHeight - ReferenceHeight * scale) / 2.0F} {}

namespace {
// The part of the reference canvas the window shows, as the front end last set it.
struct ShownArea {
    Rect area{0.0F, 0.0F, ReferenceWidth, ReferenceHeight};
};

Rect& Shown() {
    return EngineContext::Current().Slot<ShownArea>().area;
}
} // namespace

Rect UiCanvas::Visible() const {
    return {-offset.x / scale, -offset.y / scale, ReferenceWidth + 2.0F * offset.x / scale,
            ReferenceHeight + 2.0F * offset.y / scale};
}

Rect UiCanvas::VisibleArea() {
    return Shown();
}

void UiCanvas::SetVisibleArea(Rect area) {
    Shown() = area;
}

Vec2 UiCanvas::ToReference(Vec2 pixel) const {
    return {(pixel.x - offset.x) / scale, (pixel.y - offset.y) / scale};
}

Rect UiCanvas::ToPixels(const Rect& r) const {
    return {r.x * scale + offset.x, r.y * scale + offset.y, r.w * scale, r.h * scale};
}

} // namespace zeroin::platform
