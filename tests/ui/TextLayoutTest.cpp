#include "platform/ui/TextLayout.hpp"

#include "platform/Engine.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

namespace zeroin::testing {
namespace {

using platform::TextRun;

TEST(TextMarkupTest, LinksAreSplitFromPlainText) {
    const struct {
        const char* markup;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {{"plain", ""}}},
        {"see <link=\"https://a.example\">here</link>!",
         {{"see ", ""}, {"here", "https://a.example"}, {"!", ""}}},
        {"<link=id>x</link><link=\"y\">z</link>", {{"x", "id"}, {"z", "y"}}},
        {"broken <link=\"a\">no end", {{"broken <link=\"a\">no end", ""}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ParseTextMarkup(c.markup), c.runs) << c.markup;
    }
}

// The stand-in measure: each character is half the font size wide.
TEST(TextLayoutTest, WrapsAtSpacesAndLineBreaks) {
    const platform::TextStyle style{10.0F, false, platform::TextAlign::Left};
    const auto pieces =
        platform::LayoutText({{"aaaa bbbb cc\ndd", ""}}, {0, 0, 50, 100}, style, platform::Text::Measure());
    ASSERT_EQ(pieces.size(), 3U);
    EXPECT_EQ(pieces[0].text, "aaaa bbbb");
    EXPECT_EQ(pieces[1].text, "cc");
    EXPECT_EQ(pieces[2].text, "dd");
    EXPECT_LT(pieces[0].box.y, pieces[1].box.y);
}

TEST(TextLayoutTest, TheLinkUnderAPointIsFoundByItsIndex) {
    platform::Engine engine;
    auto& object = engine.CreateObject("Credits");
    object.AddComponent<platform::RectTransform>(platform::Rect{0, 0, 200, 20});
    auto& text = object.AddComponent<platform::Text>();
    text.SetStyle({10.0F, false, platform::TextAlign::Left});
    text.SetText("ab <link=\"first\">cd</link> <link=\"second\">ef</link>");
    // "ab " is 15 units wide, "cd" 10, " " 5, "ef" 10; the line is centred vertically at y 2.5 to 15.
    EXPECT_EQ(text.FindIntersectingLink({5, 8}), -1);
    EXPECT_EQ(text.FindIntersectingLink({18, 8}), 0);
    EXPECT_EQ(text.FindIntersectingLink({32, 8}), 1);
    EXPECT_EQ(text.LinkId(1), "second");
    EXPECT_EQ(text.FindIntersectingLink({32, 19}), -1);
}

} // namespace
} // namespace zeroin::testing
