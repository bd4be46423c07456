#include "app/sdl/FontSlices.hpp"

#include "platform/data/Json.hpp"

#include <algorithm>
#include <stdexcept>

namespace zeroin::sdl {

namespace {

// A file beside the list: it becomes part of a path and of an address, so nothing but a plain name.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
           });
}

char32_t CodePoint(const platform::Json& value) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0x10FFFFU) {
        throw std::runtime_error("a code point is not a number from 0 to 1114111: " + value.dump());
    }
    return static_cast<char32_t>(value.get<std::uint64_t>());
}

} // namespace

FontSlices FontSlices::Parse(std::string_view json) {
    const platform::Json list = platform::ParseJson(json);
    if (!list.is_object() || !list.contains("slices") || !list["slices"].is_array()) {
        throw std::runtime_error("the font slices list has no \"slices\" array");
    }
    FontSlices slices;
    for (const auto& slice : list["slices"]) {
        if (!slice.is_object() || !slice.contains("file") || !slice["file"].is_string() ||
            !IsPlainName(slice["file"].get<std::string>()) || !slice.contains("ranges") ||
            !slice["ranges"].is_array()) {
            throw std::runtime_error("a font slice is not a plain file name with its ranges: " +
                                     slice.dump());
        }
        for (const auto& range : slice["ranges"]) {
            if (!range.is_array() || range.size() != 2) {
                throw std::runtime_error("a range of " + slice["file"].get<std::string>() +
                                         " is not [first, last]: " + range.dump());
            }
            const Range read{CodePoint(range[0]), CodePoint(range[1]), slices.files.size()};
            if (read.first > read.last) {
                throw std::runtime_error("a range of " + slice["file"].get<std::string>() +
                                         " ends before it starts: " + range.dump());
            }
            slices.ranges.push_back(read);
        }
        slices.files.push_back(slice["file"].get<std::string>());
    }
    std::sort(slices.ranges.begin(), slices.ranges.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < slices.ranges.size(); ++i) {
        if (slices.ranges[i].first <= slices.ranges[i - 1].last) {
            throw std::runtime_error("two font slices claim the code point " +
                                     std::to_string(static_cast<std::uint32_t>(slices.ranges[i].first)));
        }
    }
    return slices;
}

std::optional<std::size_t> FontSlices::Find(char32_t character) const {
    // The last range starting at or before the character.
    auto after = std::upper_bound(ranges.begin(), ranges.end(), character,
                                  [](char32_t c, const Range& range) { return c < range.first; });
    if (after == ranges.begin()) {
        return std::nullopt;
    }
    const Range& range = *std::prev(after);
    return character <= range.last ? std::optional(range.slice) : std::nullopt;
}

} // namespace zeroin::sdl
