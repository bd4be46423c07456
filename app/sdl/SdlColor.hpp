#pragma once

#include "platform/ui/UiTypes.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace zeroin::sdl {

inline Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F));
}

inline SDL_Color ToSdlColor(const platform::Color& color) {
    return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

} // namespace zeroin::sdl
