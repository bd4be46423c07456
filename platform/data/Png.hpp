#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zeroin::platform {

// Pixels in rows from the top, four bytes each: red, green, blue, alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    static Image Blank(int width, int height) {
        Image image;
        image.width = std::max(width, 0);
        image.height = std::max(height, 0);
        image.rgba.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4U,
                          0);
        return image;
    }
};

// A complete, compressed PNG file of the image (8-bit RGBA): written by libpng (Png.cpp), in the browser
// by SDL2_image (app/web/BrowserPng.cpp). Throws std::invalid_argument for an empty image or a pixel
// buffer of the wrong size.
std::vector<std::uint8_t> EncodePng(const Image& image);

} // namespace zeroin::platform
