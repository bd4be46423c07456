#include "app/sdl/Backdrop.hpp"

#include <algorithm>

namespace zeroin::sdl {

namespace {

bool CoversWindow(const DrawList::Command& command, int width, int height) {
    using Kind = DrawList::Command::Kind;
    if (command.kind == Kind::Clear) {
        return true;
    }
    const SDL_FRect& d = command.dst;
    return (command.kind == Kind::Fill || command.kind == Kind::Copy) && d.x <= 0.0F && d.y <= 0.0F &&
           d.x + d.w >= static_cast<float>(width) && d.y + d.h >= static_cast<float>(height);
}

bool Equal(const std::vector<DrawList::Command>& kept, const std::vector<DrawList::Command>& commands,
           std::size_t length) {
    return kept.size() == length && std::equal(kept.begin(), kept.end(), commands.begin());
}

// The window's own layout of the pixels, so that blending into the texture rounds as into the window.
Uint32 Format(SDL_Renderer* renderer) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 format = window != nullptr ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    return format != SDL_PIXELFORMAT_UNKNOWN ? format : Uint32{SDL_PIXELFORMAT_ARGB8888};
}

} // namespace

Backdrop::~Backdrop() {
    if (target != nullptr) {
        SDL_DestroyTexture(target);
    }
}

std::size_t Backdrop::Length(const std::vector<DrawList::Command>& commands, int width, int height) {
    std::size_t length = 0;
    while (length < commands.size() && CoversWindow(commands[length], width, height)) {
        ++length;
    }
    return length;
}

void Backdrop::Run(const DrawList& list, int width, int height, RenderCounts& counts) {
    const auto& commands = list.Commands();
    const std::size_t length = Length(commands, width, height);
    // One layer alone is already filled once.
    if (!enabled || length < 2 || width <= 0 || height <= 0) {
        last.clear();
        DrawList::Run(renderer, commands, 0, commands.size(), width, height, counts);
        return;
    }
    const bool reused = Equal(held, commands, length) && targetWidth == width && targetHeight == height;
    const bool steady = Equal(last, commands, length);
    last.assign(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(length));
    if (reused || (steady && Compose(commands, length, width, height, counts))) {
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        counts.windowAreas += 1.0;
        ++counts.drawCalls;
        DrawList::Run(renderer, commands, length, commands.size(), width, height, counts);
        return;
    }
    DrawList::Run(renderer, commands, 0, commands.size(), width, height, counts);
}

bool Backdrop::Compose(const std::vector<DrawList::Command>& commands, std::size_t length, int width,
                       int height, RenderCounts& counts) {
    held.clear();
    if (target == nullptr || targetWidth != width || targetHeight != height) {
        if (target != nullptr) {
            SDL_DestroyTexture(target);
        }
        target = SDL_CreateTexture(renderer, Format(renderer), SDL_TEXTUREACCESS_TARGET, width, height);
        targetWidth = target != nullptr ? width : 0;
        targetHeight = target != nullptr ? height : 0;
        if (target == nullptr) {
            return false;
        }
        SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
        ++counts.texturesUploaded;
    }
    if (SDL_SetRenderTarget(renderer, target) != 0) {
        return false;
    }
    DrawList::Run(renderer, commands, 0, length, width, height, counts);
    SDL_SetRenderTarget(renderer, nullptr);
    held.assign(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(length));
    return true;
}

} // namespace zeroin::sdl
