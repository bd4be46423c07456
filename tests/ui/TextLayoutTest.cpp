/*
 * Checks how marked-up text becomes positioned pieces: splitting off links, wrapping into lines,
 * shrinking words that are too wide, and cutting with an ellipsis. Layout takes the function that
 * measures text as an argument, so the tests use simple measures with a fixed width per character
 * and can work out line breaks by counting. At font size 10 a character is 5 units wide, which the
 * expected values below rely on. Most tests compare the text of the pieces or lines, and some also
 * check boxes and font sizes.
 */
#include "platform/ui/TextLayout.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

namespace zeroin::testing {
namespace {

using platform::TextRun;

TEST(TextMarkupTest, LinksAreSplitFromPlainText) {
    // A run pairs a text with its link id, which is empty for plain text. The id may stand with or
    // without quotes. A link that is never closed is not a link, and its tag stays visible as
    // ordinary text.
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
    // The width of 50 holds ten characters. "aaaa bbbb" takes nine, and adding " cc" would make
    // twelve, so the line breaks there and the space at the break is dropped. The line break in
    // the text then starts the third line although "dd" would still fit.
    const auto pieces =
        platform::LayoutText({{"aaaa bbbb cc\ndd", ""}}, {0, 0, 50, 100}, style, platform::Text::Measure());
    ASSERT_EQ(pieces.size(), 3U);
    EXPECT_EQ(pieces[0].text, "aaaa bbbb");
    EXPECT_EQ(pieces[1].text, "cc");
    EXPECT_EQ(pieces[2].text, "dd");
    // Vertical positions grow downwards.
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
    // 18 lies within the first link, which spans 15 to 25, and 32 within the second, which spans
    // 30 to 40. Plain text gives -1.
    EXPECT_EQ(text.FindIntersectingLink({18, 8}), 0);
    EXPECT_EQ(text.FindIntersectingLink({32, 8}), 1);
    EXPECT_EQ(text.LinkId(1), "second");
    // Horizontally this is inside the second link, but the point is below the line of text.
    EXPECT_EQ(text.FindIntersectingLink({32, 19}), -1);
}

} // namespace
} // namespace zeroin::testing

namespace zeroin::testing {
namespace {

// Counts characters, not bytes, so that a cut inside a multi-byte character would show.
float CharacterMeasure(std::string_view text, float size, bool /*bold*/) {
    float characters = 0.0F;
    for (const char c : text) {
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx; they add
        // nothing. An "ä" of two bytes therefore counts as 1 + 0 = 1.
        characters += (static_cast<unsigned char>(c) & 0xC0U) == 0x80U ? 0.0F : 1.0F;
    }
    return characters * size / 2.0F;
}

// The lines of a layout, each the text of its pieces.
std::vector<std::string> Lines(const std::vector<platform::TextPiece>& pieces) {
    std::vector<std::string> lines;
    float y = -1.0F;
    for (const auto& piece : pieces) {
        if (lines.empty() || piece.box.y != y) {
            lines.emplace_back();
            y = piece.box.y;
        }
        lines.back() += piece.text;
    }
    return lines;
}

TEST(LineBreakTest, TextWithoutSpacesBreaksBetweenCharactersButNeverBeforeClosingPunctuation) {
    // Each character is 5 units wide: six fit a line of 30.
    const platform::TextStyle style{10.0F, false, platform::TextAlign::Left};
    const std::string japanese = "最初のタップで時計が動きま"
                                 "す。ゼロを狙って、引き算。";
    const auto lines =
        Lines(platform::LayoutText({{japanese, ""}}, {0, 0, 30, 400}, style, CharacterMeasure));
    // The text has 26 characters and a line holds at most six, so four lines cannot be enough.
    ASSERT_GE(lines.size(), 5U);
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(CharacterMeasure(line, 10.0F, false), 30.0F) << line;
        // A full stop or a comma stays at the end of the line before it.
        EXPECT_NE(line.rfind("。", 0), 0U) << line;
        // Searching backwards from position 0 can match only at the start, so this tests what the
        // line begins with.
        EXPECT_NE(line.rfind("、", 0), 0U) << line;
        joined += line;
    }
    // There are no spaces to drop at the breaks, so the joined lines must give back the whole
    // text.
    EXPECT_EQ(joined, japanese);
}

TEST(LineBreakTest, ALongWordStaysWholeAndBreaksOnlyAfterItsHyphen) {
    // The fifth member is set to false here, while the shrinking test below leaves it at its
    // default.
    const platform::TextStyle whole{10.0F, false, platform::TextAlign::Left, false, false};
    const auto compound = Lines(platform::LayoutText({{"Die Donaudampfschifffahrtsgesellschaft fährt", ""}},
                                                     {0, 0, 100, 400}, whole, CharacterMeasure));
    // The middle word has 34 characters and is 170 wide in a rectangle of 100. It gets a line of
    // its own and sticks out rather than being split.
    EXPECT_EQ(compound, (std::vector<std::string>{"Die", "Donaudampfschifffahrtsgesellschaft", "fährt"}));
    const auto hyphenated = Lines(
        platform::LayoutText({{"Bestenlisten-Einträge", ""}}, {0, 0, 70, 400}, whole, CharacterMeasure));
    // The whole word is 105 wide and the limit is 70. The part up to and including the hyphen has
    // 13 characters, or 65, and fits.
    EXPECT_EQ(hyphenated, (std::vector<std::string>{"Bestenlisten-", "Einträge"}));
}

TEST(LineBreakTest, AWordTooWideForTheRectangleIsDrawnSmallerToFit) {
    const platform::TextStyle style{10.0F, false, platform::TextAlign::Center};
    // Nine characters are 45 wide at size 10, more than the 36 available; a size of 8 would just
    // fit.
    const auto pieces = platform::LayoutText({{"ABBRECHEN", ""}}, {0, 0, 36, 20}, style, CharacterMeasure);
    ASSERT_EQ(pieces.size(), 1U);
    EXPECT_LT(pieces[0].fontSize, 10.0F);
    EXPECT_GE(pieces[0].box.x, 0.0F);
    EXPECT_LE(pieces[0].box.x + pieces[0].box.w, 36.0F);
    // Never below half the size: then it sticks out as before.
    const auto halved = platform::LayoutText({{"ABBRECHEN", ""}}, {0, 0, 10, 20}, style, CharacterMeasure);
    // Fitting 45 into 10 would take a size of about 2.2, so the lower limit of 5 applies.
    EXPECT_FLOAT_EQ(halved[0].fontSize, 5.0F);
    // Text that fits keeps its size.
    EXPECT_FLOAT_EQ(platform::LayoutText({{"OK", ""}}, {0, 0, 36, 20}, style, CharacterMeasure)[0].fontSize,
                    10.0F);
}

TEST(EllipsisTest, ALongTextIsCutAtACharacterWithAnEllipsisAndAShortOneStaysWhole) {
    const platform::TextStyle style{10.0F, false, platform::TextAlign::Left, true};
    // A text that fits exactly is kept: 11 characters need 55. At 50 there is room for ten, so
    // nine remain beside the ellipsis. At 45 eight would remain, but the eighth is a space and is
    // dropped before the ellipsis. With a width of 2 not even the ellipsis fits, and it is still
    // returned alone.
    const struct {
        const char* text;
        float width;
        const char* shown;
    } cases[] = {
        {"Ann", 50.0F, "Ann"},
        {"Annabel Lee", 55.0F, "Annabel Lee"},
        {"Annabel Lee", 50.0F, "Annabel L\u2026"},
        {"Annabel Lee", 45.0F, "Annabel\u2026"},
        {"Hana \u82b1\u5b50\u82b1\u5b50", 30.0F, "Hana\u2026"},
        {"\u82b1\u5b50\u82b1\u5b50", 15.0F, "\u82b1\u5b50\u2026"},
        {"abc", 2.0F, "\u2026"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Ellipsise(c.text, c.width, style, CharacterMeasure), c.shown) << c.text;
    }
}

TEST(EllipsisTest, AnEllipsisedStyleLaysOutOneLineInsideItsRectangle) {
    const platform::TextStyle style{10.0F, false, platform::TextAlign::Right, true};
    const auto pieces = platform::LayoutText({{"two words\nand more words", ""}},
                                             {10.0F, 20.0F, 60.0F, 30.0F}, style, CharacterMeasure);
    ASSERT_EQ(pieces.size(), 1U);
    // The width of 60 holds twelve characters: eleven of the text and the ellipsis. The line break
    // has become a space, which keeps the result on one line.
    EXPECT_EQ(pieces[0].text, "two words a\u2026");
    // Aligned right, the piece ends at the rectangle's right edge, 10 + 60 = 70.
    EXPECT_FLOAT_EQ(pieces[0].box.x + pieces[0].box.w, 70.0F);
    EXPECT_GE(pieces[0].box.y, 20.0F);
}

} // namespace
} // namespace zeroin::testing
