#pragma once

#include "platform/ui/UiTypes.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace zeroin::sdl {

inline Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F));
}

inline void Tint(SDL_Texture* texture, const platform::Color& color) {
    SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
    SDL_SetTextureAlphaMod(texture, Channel(color.a));
}

} // namespace zeroin::sdl
