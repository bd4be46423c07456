#pragma once

#include <cstdint>

struct SDL_Texture;

namespace zeroin::sdl {

// Frames a texture may stay unused before it is dropped.
constexpr std::uint64_t EvictAfterFrames = 120;

// A texture kept for the next frames, and the frame it was last drawn in.
struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
    // Every pixel is opaque, so it may be copied without blending.
    bool opaque = false;
    // Texture pixels per pixel of width × height: below 1 for a smaller raster that stands in for a
    // while, scaled up by the renderer.
    float scale = 1.0F;
};

} // namespace zeroin::sdl
