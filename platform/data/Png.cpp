#include "platform/data/Png.hpp"

#include <png.h>
#include <stdexcept>
#include <string>

namespace zeroin::platform {

std::vector<std::uint8_t> EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0) {
        throw std::invalid_argument("a PNG needs at least one pixel");
    }
    const auto rowBytes = static_cast<std::size_t>(image.width) * 4U;
    if (image.rgba.size() != rowBytes * static_cast<std::size_t>(image.height)) {
        throw std::invalid_argument("the pixel buffer does not match the image size");
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The capture is written on the main thread at the end of a frame: libpng's fast setting encodes a
    // 360x640 screen in about the 7 ms the uncompressed writer took, at nearly the same size as its
    // default (which takes some 30 ms).
    png.flags = PNG_IMAGE_FLAG_FAST;
    // Asked once for the size, then written into a buffer of that size.
    png_alloc_size_t size = 0;
    const auto write = [&](void* memory) {
        if (png_image_write_to_memory(&png, memory, &size, 0, image.rgba.data(), 0, nullptr) == 0) {
            const std::string message = png.message;
            png_image_free(&png);
            throw std::runtime_error("the picture cannot be encoded as PNG: " + message);
        }
    };
    write(nullptr);
    std::vector<std::uint8_t> bytes(size);
    write(bytes.data());
    bytes.resize(size);
    return bytes;
}

} // namespace zeroin::platform
