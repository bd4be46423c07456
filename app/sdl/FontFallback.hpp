#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace zeroin::sdl {

// Finds, through the system's font configuration, an installed font that draws a character the main font
// lacks (CJK, for instance). Answers are kept, also the lack of one.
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

    // The files the system's font configuration offers for the game's text in the font it is made for
    // (DejaVu Sans, regular or bold), best first and then its stand-ins, each one with the Latin letters
    // and digits. Empty where there is no font configuration.
    static std::vector<std::filesystem::path> MainFontCandidates(bool bold);

private:
    bool ready = false;
    std::map<char32_t, std::optional<Face>> found;
};

} // namespace zeroin::sdl
