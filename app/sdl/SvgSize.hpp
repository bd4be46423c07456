#pragma once

#include <filesystem>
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
// The same for an authored file; none too when it is no file to read (the rasterising then says so).
std::optional<SvgSize> ReadSvgFileSize(const std::filesystem::path& file);

} // namespace zeroin::sdl
