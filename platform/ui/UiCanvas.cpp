#include "platform/ui/UiCanvas.hpp"

#include <algorithm>

namespace zeroin::platform {

UiCanvas::UiCanvas(float pixelWidth, float pixelHeight)
    : scale(std::max(std::min(pixelWidth / ReferenceWidth, pixelHeight / ReferenceHeight), 1e-6F)),
      offset{(pixelWidth - ReferenceWidth * scale) / 2.0F, (pixelHeight - ReferenceHeight * scale) / 2.0F} {}

Vec2 UiCanvas::ToReference(Vec2 pixel) const {
    return {(pixel.x - offset.x) / scale, (pixel.y - offset.y) / scale};
}

Rect UiCanvas::ToPixels(const Rect& r) const {
    return {r.x * scale + offset.x, r.y * scale + offset.y, r.w * scale, r.h * scale};
}

} // namespace zeroin::platform
