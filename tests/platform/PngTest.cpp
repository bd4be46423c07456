/*
 * Encodes generated pictures as PNG and reads them back with libpng's own reader, so the encoder
 * is checked against an independent decoder. Each picture must return with the same size and
 * identical RGBA bytes, and the large one must also shrink. Images that are empty or whose buffer
 * does not match their size must be refused.
 */
#include "platform/data/Png.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <png.h>
#include <stdexcept>
#include <vector>

namespace zeroin::platform {
namespace {

// Decoded by libpng's reader, which checks every chunk's checksum and the compressed stream.
Image Decode(const std::vector<std::uint8_t>& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, file.data(), file.size()) == 0) {
        ADD_FAILURE() << png.message;
        return {};
    }
    // Asks libpng to deliver four bytes per pixel whatever the file stores, matching the layout of
    // Image.
    png.format = PNG_FORMAT_RGBA;
    Image image = Image::Blank(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 means tightly packed rows, so the buffer must already have its full size.
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << png.message;
    }
    return image;
}

// A screen-like picture: flat areas with a gradient and a few odd pixels, alpha included.
Image Picture(int width, int height) {
    Image image = Image::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows follow each other without padding: in a 3 wide image, pixel (1, 1) starts at
            // byte (1 * 3 + 1) * 4 = 16.
            auto* pixel = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x)) *
                                      4U];
            pixel[0] = static_cast<std::uint8_t>(y * 255 / height);
            pixel[1] = x < width / 2 ? 40 : 200;
            pixel[2] = (x * 7 + y * 13) % 97 == 0 ? 255 : 90;
            pixel[3] = static_cast<std::uint8_t>(x % 2 == 0 ? 255 : 128);
        }
    }
    return image;
}

TEST(Png, EncodesEveryPixelCompressed) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{360, 640}}) {
        const Image image = Picture(width, height);
        const auto file = EncodePng(image);
        const Image decoded = Decode(file);
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.rgba, image.rgba) << width << "x" << height;
        // Tiny files are mostly headers, so only 360x640 is held to under a quarter of its 921600
        // raw bytes.
        if (width * height > 1000) {
            EXPECT_LT(file.size(), image.rgba.size() / 4) << "the screen-sized picture is compressed";
        }
    }
}

TEST(Png, RefusesAnEmptyImageOrAMismatchedBuffer) {
    EXPECT_THROW(EncodePng(Image::Blank(0, 5)), std::invalid_argument);
    Image shortBuffer = Image::Blank(4, 4);
    shortBuffer.rgba.pop_back();
    EXPECT_THROW(EncodePng(shortBuffer), std::invalid_argument);
}

} // namespace
} // namespace zeroin::platform
