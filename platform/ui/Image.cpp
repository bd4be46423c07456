/*
 * Keeps an image's fill amount within 0 to 1 by clamping.
 */
#include "platform/ui/Image.hpp"

#include <algorithm>

namespace zeroin::platform {

void Image::SetFillAmount(float value) {
    fillAmount = std::clamp(value, 0.0F, 1.0F);
}

} // namespace zeroin::platform
