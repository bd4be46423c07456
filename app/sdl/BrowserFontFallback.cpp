#include "app/sdl/FontFallback.hpp"

namespace zeroin::sdl {

// In a page there is no font configuration to ask, and the page's own fonts cannot be read as files: the
// bundled font draws what it can.
// FIXME: bundle a CJK subset with the web build so that names in other scripts show in the browser too.
FontFallback::FontFallback() = default;

FontFallback::~FontFallback() = default;

std::optional<FontFallback::Face> FontFallback::For(char32_t /*character*/) {
    return std::nullopt;
}

std::vector<std::filesystem::path> FontFallback::MainFontCandidates(bool /*bold*/) {
    return {};
}

} // namespace zeroin::sdl
