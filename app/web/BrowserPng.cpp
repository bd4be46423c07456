// The browser build's PNG writer: SDL2_image's, which the page links anyway (built without libpng, it
// compresses with its own deflate).
#include "platform/data/Png.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace zeroin::platform {

namespace {

// A stream that appends whatever is written to a byte vector.
SDL_RWops* AppendingTo(std::vector<std::uint8_t>& bytes) {
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        throw std::runtime_error(std::string("no memory for the PNG stream: ") + SDL_GetError());
    }
    stream->hidden.unknown.data1 = &bytes;
    stream->size = [](SDL_RWops* /*self*/) -> Sint64 { return -1; };
    stream->seek = [](SDL_RWops* /*self*/, Sint64 /*offset*/, int /*whence*/) -> Sint64 { return -1; };
    stream->read = [](SDL_RWops* /*self*/, void* /*data*/, size_t /*size*/, size_t /*count*/) -> size_t {
        return 0;
    };
    stream->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto& out = *static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
        const auto* first = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), first, first + size * count);
        return count;
    };
    stream->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return stream;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0) {
        throw std::invalid_argument("a PNG needs at least one pixel");
    }
    const int pitch = image.width * 4;
    if (image.rgba.size() != static_cast<std::size_t>(pitch) * static_cast<std::size_t>(image.height)) {
        throw std::invalid_argument("the pixel buffer does not match the image size");
    }
    // SDL only reads the pixels through the surface.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                           image.height, 32, pitch, SDL_PIXELFORMAT_RGBA32),
        &SDL_FreeSurface);
    if (!surface) {
        throw std::runtime_error(std::string("the picture cannot be encoded as PNG: ") + SDL_GetError());
    }
    std::vector<std::uint8_t> bytes;
    if (IMG_SavePNG_RW(surface.get(), AppendingTo(bytes), 1) != 0) {
        throw std::runtime_error(std::string("the picture cannot be encoded as PNG: ") + SDL_GetError());
    }
    return bytes;
}

} // namespace zeroin::platform
