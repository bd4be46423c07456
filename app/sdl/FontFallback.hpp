#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace zeroin::sdl {

// Finds a font that draws a character the main font lacks (CJK, for instance): on the desktop an
// installed one, through the system's font configuration, its answers kept (also the lack of one); in a
// page a slice of the build's fonts, fetched on first need (BrowserFontFallback.cpp).
class FontFallback {
public:
    struct Face {
        std::filesystem::path file;
        int index = 0;
        bool operator<(const Face& other) const {
            return file != other.file ? file < other.file : index < other.index;
        }
    };

    FontFallback();
    FontFallback(const FontFallback&) = delete;
    FontFallback& operator=(const FontFallback&) = delete;
    ~FontFallback();

    std::optional<Face> For(char32_t character);
    // Counts the fonts that have come since the start: a character without a font may have one now.
    std::uint64_t Generation() const;

    // The files the system's font configuration offers for the game's text in the font it is made for
    // (DejaVu Sans, regular or bold), best first and then its stand-ins, each one with the Latin letters
    // and digits. Empty where there is no font configuration.
    static std::vector<std::filesystem::path> MainFontCandidates(bool bold);

private:
    bool ready = false;
    std::map<char32_t, std::optional<Face>> found;
};

} // namespace zeroin::sdl
