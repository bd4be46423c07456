#pragma once

#include <filesystem>
#include <map>
#include <optional>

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

private:
    bool ready = false;
    std::map<char32_t, std::optional<Face>> found;
};

} // namespace zeroin::sdl
