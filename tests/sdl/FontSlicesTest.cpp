#include "app/sdl/FontSlices.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

namespace zeroin::testing {
namespace {

using sdl::FontSlices;

// As the build writes it: ranges of one file need not touch, and files come in any order.
constexpr const char* List = R"({"slices": [
    {"file": "hebrew.ttf", "ranges": [[1424, 1535], [64285, 64335]]},
    {"file": "cjk-4e00.ttf", "ranges": [[19968, 20223]]},
    {"file": "cjk-4f00.ttf", "ranges": [[20224, 20300], [20302, 20479]]}
]})";

TEST(FontSlicesTest, FindsTheSliceThatDrawsACharacter) {
    const auto slices = FontSlices::Parse(List);
    ASSERT_EQ(slices.Size(), 3U);
    const struct {
        char32_t character;
        const char* file; // nullptr: no slice
    } cases[] = {
        {U'A', nullptr},
        {0x058F, nullptr},
        {0x0590, "hebrew.ttf"},
        {0x05D0, "hebrew.ttf"},
        {0x05FF, "hebrew.ttf"},
        {0x0600, nullptr},
        {0xFB1D, "hebrew.ttf"},
        {0x4DFF, nullptr},
        {0x4E00, "cjk-4e00.ttf"},
        {0x4EFF, "cjk-4e00.ttf"},
        {0x4F00, "cjk-4f00.ttf"},
        // A code point the font lacks, between two ranges of its slice, fetches nothing.
        {0x4F4D, nullptr},
        {0x4F4E, "cjk-4f00.ttf"},
        {0x4FFF, "cjk-4f00.ttf"},
        {0x5000, nullptr},
        {0x10FFFF, nullptr},
    };
    for (const auto& c : cases) {
        const auto found = slices.Find(c.character);
        if (c.file == nullptr) {
            EXPECT_FALSE(found) << std::hex << static_cast<std::uint32_t>(c.character);
        } else {
            ASSERT_TRUE(found) << std::hex << static_cast<std::uint32_t>(c.character);
            EXPECT_EQ(slices.File(*found), c.file) << std::hex << static_cast<std::uint32_t>(c.character);
        }
    }
}

TEST(FontSlicesTest, RefusesAListNotAsTheBuildWritesIt) {
    const char* lists[] = {
        "not json",
        R"({"fonts": []})",
        R"({"slices": [{"file": "../secret", "ranges": [[1, 2]]}]})",
        R"({"slices": [{"file": "a/b.ttf", "ranges": [[1, 2]]}]})",
        R"({"slices": [{"file": "a.ttf", "ranges": [[5, 2]]}]})",
        R"({"slices": [{"file": "a.ttf", "ranges": [[1, 1114112]]}]})",
        R"({"slices": [{"file": "a.ttf", "ranges": [[-1, 2]]}]})",
        R"({"slices": [{"file": "a.ttf", "ranges": [[1, 2, 3]]}]})",
        R"({"slices": [{"file": "a.ttf", "ranges": [[1, 10]]}, {"file": "b.ttf", "ranges": [[10, 12]]}]})",
    };
    for (const char* list : lists) {
        EXPECT_THROW(FontSlices::Parse(list), std::runtime_error) << list;
    }
}

} // namespace
} // namespace zeroin::testing
