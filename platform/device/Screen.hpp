#pragma once

#include "platform/data/Png.hpp"

#include <utility>

namespace zeroin::platform {

// The drawn frame, as the front end presents it.
class Screen {
public:
    virtual ~Screen() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The pixels of the last drawn frame, Width() by Height().
    virtual Image ReadPixels() const = 0;
};

// No window: a frame buffer that whoever draws headless may fill, blank until then.
class HeadlessScreen : public Screen {
public:
    HeadlessScreen(int width, int height) : frame(Image::Blank(width, height)) {}

    int Width() const override { return frame.width; }
    int Height() const override { return frame.height; }
    Image ReadPixels() const override { return frame; }

    void SetFrame(Image image) { frame = std::move(image); }

private:
    Image frame;
};

} // namespace zeroin::platform
