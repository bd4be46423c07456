#pragma once

#include <cstdint>
#include <vector>

namespace zeroin::platform {

// Pixels in rows from the top, four bytes each: red, green, blue, alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    static Image Blank(int width, int height);
};

// A complete PNG file of the image (8-bit RGBA, uncompressed deflate blocks).
std::vector<std::uint8_t> EncodePng(const Image& image);

} // namespace zeroin::platform
