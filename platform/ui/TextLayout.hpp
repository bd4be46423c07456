#pragma once

#include "platform/ui/UiTypes.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

enum class TextAlign { Left, Center, Right };

// A stretch of text, inside a link or not.
struct TextRun {
    std::string text;
    std::string link;
    bool operator==(const TextRun&) const = default;
};

// One drawn piece of a line, placed relative to the text's rectangle.
struct TextPiece {
    std::string text;
    std::string link;
    Rect box;
    // The size it is drawn at: the style's, or smaller where a word would not fit the width.
    float fontSize = 0.0F;
};

// Splits text markup into runs: <link="id">label</link> marks a link; anything else is plain text.
std::vector<TextRun> ParseTextMarkup(std::string_view markup);

// The width of a string at a font size, in reference units; the front end supplies the real one.
using TextMeasure = std::function<float(std::string_view text, float fontSize, bool bold)>;

struct TextStyle {
    float fontSize = 20.0F;
    bool bold = false;
    TextAlign align = TextAlign::Center;
    // One line only, cut with an ellipsis where it would not fit the width.
    bool ellipsis = false;
    // A word wider than the width is drawn smaller (down to half the size) rather than sticking out.
    bool shrinkLongWords = true;
};

// Line height as a multiple of the font size.
constexpr float LineSpacing = 1.25F;

// The text cut at a character boundary and ended with "…" so that it fits the width; whole if it fits.
std::string Ellipsise(const std::string& text, float width, const TextStyle& style,
                      const TextMeasure& measure);

// Breaks the runs into lines that fit the rectangle's width (at spaces, at every line break, and where
// the platform's line breaker allows one inside text written without spaces), aligns them and centres
// the block vertically. A word wider than the rectangle gets a line of its own, drawn smaller to fit when
// the style says so. An ellipsised style lays the plain text out as one cut line (links are then drawn
// as plain text).
std::vector<TextPiece> LayoutText(const std::vector<TextRun>& runs, Rect rect, const TextStyle& style,
                                  const TextMeasure& measure);

} // namespace zeroin::platform
