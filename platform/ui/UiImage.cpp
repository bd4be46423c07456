/*
 * Limits the fill amount to between 0 and 1.
 */
#include "platform/ui/UiImage.hpp"

#include <algorithm>

namespace zeroin::platform {

void UiImage::SetFillAmount(float value) {
    fillAmount = std::clamp(value, 0.0F, 1.0F);
}

} // namespace zeroin::platform
