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

// The window's own layout of the pixels, so that blending into the texture rounds as into the window.
Uint32 Format(SDL_Renderer* renderer) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 format =
        window != nullptr ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    return format != SDL_PIXELFORMAT_UNKNOWN ? format : Uint32{SDL_PIXELFORMAT_ARGB8888};
}

} // namespace

Backdrop::~Backdrop() {
    if (target != nullptr) {
        SDL_DestroyTexture(target);
    }
}

bool Backdrop::Opens(const std::vector<DrawList::Command>& commands, int width, int height) {
    return !commands.empty() && (commands[0].kind == DrawList::Command::Kind::Clear || commands[0].opaque) &&
           CoversWindow(commands[0], width, height);
}

std::size_t Backdrop::Reusable(const std::vector<DrawList::Command>& commands, int width, int height) const {
    const bool fits = targetWidth == width && targetHeight == height && !held.empty() &&
                      held.size() <= commands.size() &&
                      std::equal(held.begin(), held.end(), commands.begin());
    return fits ? held.size() : 0;
}

void Backdrop::Run(const DrawList& list, int width, int height, RenderCounts& counts) {
    const auto& commands = list.Commands();
    const auto previous = std::move(last);
    last = commands;
    // The texture is opaque only if its first layer is.
    if (!enabled || width <= 0 || height <= 0 || !Opens(commands, width, height)) {
        DrawList::Run(renderer, commands, 0, commands.size(), width, height, counts);
        return;
    }
    // What stayed as the last frame drew it, from the start, is composited once for the frames after; a
    // longer part that stayed replaces a shorter one held.
    const auto common = static_cast<std::size_t>(
        std::mismatch(previous.begin(), previous.end(), commands.begin(), commands.end()).first -
        previous.begin());
    std::size_t length = Reusable(commands, width, height);
    // One layer alone is already filled once.
    if (common > length && common >= 2 && Compose(commands, common, width, height, counts)) {
        length = common;
    }
    if (length == 0) {
        DrawList::Run(renderer, commands, 0, commands.size(), width, height, counts);
        return;
    }
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, target, nullptr, nullptr);
    counts.windowAreas += 1.0;
    ++counts.drawCalls;
    DrawList::Run(renderer, commands, length, commands.size(), width, height, counts);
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
