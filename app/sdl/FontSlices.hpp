#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::sdl {

// The fonts a page fetches on first need, as slices.json lists them: each file with the code points it
// draws. Finds the slice that draws a character.
class FontSlices {
public:
    // Throws std::runtime_error, saying what is wrong, on a list that is not as the build writes it: a
    // file name that is not a plain name, a range out of order, out of Unicode or overlapping another.
    static FontSlices Parse(std::string_view json);

    // The slice that draws the character, if one does.
    std::optional<std::size_t> Find(char32_t character) const;
    const std::string& File(std::size_t slice) const { return files.at(slice); }
    std::size_t Size() const { return files.size(); }

private:
    struct Range {
        char32_t first = 0;
        char32_t last = 0;
        std::size_t slice = 0;
    };
    std::vector<std::string> files;
    // Sorted, not overlapping.
    std::vector<Range> ranges;
};

} // namespace zeroin::sdl
