#pragma once

#include <optional>
#include <string_view>

namespace zeroin::sdl {

// The size an SVG document is drawn at unscaled, in pixels, read from its root element's width and height
// (or, lacking them, its view box) without rasterising it. None when the sizes are in units other than
// pixels or missing: then only rasterising tells.
struct SvgSize {
    float width = 0.0F;
    float height = 0.0F;
};
std::optional<SvgSize> ReadSvgSize(std::string_view document);

} // namespace zeroin::sdl
