/*
 * Turns markup into placed pieces in stages: ParseTextMarkup yields runs, BreakLines packs their
 * words into lines whose x starts at 0, and LayoutText moves those lines into the rectangle. All
 * widths come from the caller's measure, so the layout depends on the measure and the style passed
 * in. An ellipsis style skips line breaking and yields at most one piece.
 */
#include "platform/ui/TextLayout.hpp"

#include "platform/ui/LineBreaker.hpp"

#include <algorithm>

namespace zeroin::platform {

namespace {

constexpr std::string_view LinkOpen = "<link=";
constexpr std::string_view LinkClose = "</link>";

struct Token {
    std::string text;
    std::string link;
    enum class Kind { Word, Space, Break } kind;
};

// Each space becomes its own token and a word also ends where its run ends. A word that touches a
// link therefore becomes two tokens with no space between them, and a line may break there.
std::vector<Token> Tokenize(const std::vector<TextRun>& runs) {
    std::vector<Token> tokens;
    for (const auto& run : runs) {
        std::size_t i = 0;
        while (i < run.text.size()) {
            const char c = run.text[i];
            if (c == '\n') {
                tokens.push_back({"", run.link, Token::Kind::Break});
                ++i;
            } else if (c == ' ') {
                tokens.push_back({" ", run.link, Token::Kind::Space});
                ++i;
            } else {
                const std::size_t end = run.text.find_first_of(" \n", i);
                const std::size_t stop = end == std::string::npos ? run.text.size() : end;
                tokens.push_back({run.text.substr(i, stop - i), run.link, Token::Kind::Word});
                i = stop;
            }
        }
    }
    return tokens;
}

// Letters and digits of ASCII never break inside: most words need not ask the line breaker.
bool IsPlainAsciiWord(std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    });
}

// A word cut where a line may begin inside it.
std::vector<std::string> Segments(const std::string& word) {
    if (IsPlainAsciiWord(word)) {
        return {word};
    }
    std::vector<std::string> segments;
    std::size_t from = 0;
    for (const std::size_t at : SystemLineBreaker().Breaks(word)) {
        // Breaks at the start or the end of the word are skipped, so no segment comes out empty.
        if (at > from && at < word.size()) {
            segments.push_back(word.substr(from, at - from));
            from = at;
        }
    }
    segments.push_back(word.substr(from));
    return segments;
}

struct Line {
    std::vector<TextPiece> pieces;
    // The right edge of the last piece; spaces still waiting for a next word are not counted.
    float width = 0.0F;
};

// The runs broken into lines that fit the width, at spaces, line breaks and the line breaker's places.
std::vector<Line> BreakLines(const std::vector<TextRun>& runs, Rect rect, const TextStyle& style,
                             const TextMeasure& measure) {
    const float lineHeight = style.fontSize * LineSpacing;
    // Starting with one line keeps lines.back() valid and gives LayoutText at least one line even
    // for empty text.
    std::vector<Line> lines(1);
    std::string pendingSpace;
    std::string pendingSpaceLink;
    for (const auto& token : Tokenize(runs)) {
        if (token.kind == Token::Kind::Break) {
            // A break opens a line even when the current one is empty, so "a\n\nb" makes three
            // lines and the middle one still takes up height.
            lines.emplace_back();
            pendingSpace.clear();
            continue;
        }
        if (token.kind == Token::Kind::Space) {
            // Spaces are held back until a next word lands on the same line, so those at a line's
            // end add nothing to its width and cannot upset centring.
            pendingSpace += token.text;
            pendingSpaceLink = token.link;
            continue;
        }
        for (const auto& segment : Segments(token.text)) {
            const float spaceWidth =
                pendingSpace.empty() ? 0.0F : measure(pendingSpace, style.fontSize, style.bold);
            const float segmentWidth = measure(segment, style.fontSize, style.bold);
            // The first word of a line is accepted whatever its width, otherwise a word wider than
            // the rectangle would leave an empty line before it. With 10 units per character and a
            // width of 100, "hello world" needs 50 + 10 + 50 = 110, so "world" starts a second
            // line.
            if (!lines.back().pieces.empty() && lines.back().width + spaceWidth + segmentWidth > rect.w) {
                lines.emplace_back();
                pendingSpace.clear();
            }
            Line& target = lines.back();
            // Spaces at the start of a line are dropped.
            std::string text = target.pieces.empty() ? "" : pendingSpace;
            pendingSpace.clear();
            if (!target.pieces.empty() && target.pieces.back().link == token.link) {
                // Words of one link, or of plain text, stay one piece: fewer draws and one box per link line.
                TextPiece& last = target.pieces.back();
                last.text += text + segment;
                // The joined text is measured as a whole, because a font's width for it may differ
                // from the sum of its parts.
                last.box.w = measure(last.text, style.fontSize, style.bold);
            } else {
                // Between pieces with different links the space belongs to neither: it just moves
                // the next piece to the right, so a tap on the gap hits no link.
                if (!text.empty()) {
                    target.width += measure(text, style.fontSize, style.bold);
                }
                target.pieces.push_back(
                    {segment, token.link, {target.width, 0.0F, segmentWidth, lineHeight}});
            }
            const TextPiece& last = target.pieces.back();
            target.width = last.box.x + last.box.w;
        }
    }

    return lines;
}

} // namespace

std::vector<TextRun> ParseTextMarkup(std::string_view markup) {
    std::vector<TextRun> runs;
    auto addRun = [&runs](std::string_view text, std::string_view link) {
        // Empty stretches make no run, so a link with an empty label disappears from the result.
        if (!text.empty()) {
            runs.push_back({std::string(text), std::string(link)});
        }
    };
    std::size_t pos = 0;
    while (pos < markup.size()) {
        const std::size_t open = markup.find(LinkOpen, pos);
        // A failed search passes npos on to the next step, so the single test of close covers a
        // missing opening, bracket or closing tag. For a<link="x">b</link>c the positions are open
        // 1, tagEnd 10 and close 12, giving the runs "a", "b" with link "x", and, on the next
        // pass, "c".
        const std::size_t tagEnd = open == std::string_view::npos ? open : markup.find('>', open);
        const std::size_t close = tagEnd == std::string_view::npos ? tagEnd : markup.find(LinkClose, tagEnd);
        if (close == std::string_view::npos) {
            // No complete link from here on: the rest is shown as written.
            addRun(markup.substr(pos), "");
            break;
        }
        addRun(markup.substr(pos, open - pos), "");
        std::string_view id = markup.substr(open + LinkOpen.size(), tagEnd - open - LinkOpen.size());
        // Quotes are optional and removed only as a pair; the size test keeps a lone quote from
        // counting as both ends.
        if (id.size() >= 2 && id.front() == '"' && id.back() == '"') {
            id = id.substr(1, id.size() - 2);
        }
        addRun(markup.substr(tagEnd + 1, close - tagEnd - 1), id);
        pos = close + LinkClose.size();
    }
    return runs;
}

std::string Ellipsise(const std::string& text, float width, const TextStyle& style,
                      const TextMeasure& measure) {
    if (measure(text, style.fontSize, style.bold) <= width) {
        return text;
    }
    static constexpr std::string_view Dots = "\u2026";
    // Drops one character at a time from the end and measures again with the ellipsis attached. At
    // 10 units per byte the three-byte ellipsis takes 30, so "abcdef" (60) in a width of 50 is cut
    // to "ab" plus the ellipsis, exactly 50.
    std::size_t cut = text.size();
    while (cut > 0) {
        // Back to the start of the previous UTF-8 character.
        do {
            --cut;
        } while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U);
        std::string candidate = text.substr(0, cut);
        // Spaces before the cut go too, so the ellipsis sits right against the last word.
        while (!candidate.empty() && candidate.back() == ' ') {
            candidate.pop_back();
        }
        candidate += Dots;
        if (measure(candidate, style.fontSize, style.bold) <= width) {
            return candidate;
        }
    }
    // Even the ellipsis alone is too wide; it is returned anyway, so the result can exceed the
    // width.
    return std::string(Dots);
}

std::vector<TextPiece> LayoutText(const std::vector<TextRun>& runs, Rect rect, const TextStyle& style,
                                  const TextMeasure& measure) {
    const float lineHeight = style.fontSize * LineSpacing;
    if (style.ellipsis) {
        std::string plain;
        for (const auto& run : runs) {
            plain += run.text;
        }
        // Line breaks become spaces, since the result has to stay on one line.
        std::replace(plain.begin(), plain.end(), '\n', ' ');
        if (plain.empty()) {
            return {};
        }
        TextPiece piece{Ellipsise(plain, rect.w, style, measure), "", {}};
        const float w = measure(piece.text, style.fontSize, style.bold);
        float x = rect.x;
        if (style.align == TextAlign::Center) {
            x += (rect.w - w) / 2.0F;
        } else if (style.align == TextAlign::Right) {
            x += rect.w - w;
        }
        piece.box = {x, rect.y + (rect.h - lineHeight) / 2.0F, w, lineHeight};
        piece.fontSize = style.fontSize;
        return {piece};
    }
    TextStyle fitted = style;
    std::vector<Line> lines = BreakLines(runs, rect, fitted, measure);
    // A word wider than the rectangle is drawn smaller until it fits, down to a half of the size.
    for (int attempt = 0; style.shrinkLongWords && attempt < 4; ++attempt) {
        // BreakLines returns at least one line, so the iterator can be dereferenced.
        const float widest = std::max_element(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
                                 return a.width < b.width;
                             })->width;
        if (widest <= rect.w || fitted.fontSize <= style.fontSize / 2.0F) {
            break;
        }
        // Scales by the overshoot with a 2% margin, because a font's width need not follow its
        // size exactly. At size 20, a 160 wide line in a width of 100 gives 20 * 100 / 160 * 0.98
        // = 12.25; a 250 wide line would give 7.84 and is held at the floor of 10.
        fitted.fontSize = std::max(style.fontSize / 2.0F, fitted.fontSize * rect.w / widest * 0.98F);
        // Lines are broken again from the runs, as more words may fit on a line at the smaller
        // size.
        lines = BreakLines(runs, rect, fitted, measure);
    }
    const float fittedLineHeight = fitted.fontSize * LineSpacing;

    std::vector<TextPiece> placed;
    const float blockHeight = fittedLineHeight * static_cast<float>(lines.size());
    // Three lines at size 20 are 75 high, so in a height of 100 the block starts 12.5 down. A
    // block taller than the rectangle sticks out equally above and below.
    float y = rect.y + (rect.h - blockHeight) / 2.0F;
    for (auto& line : lines) {
        float x = rect.x;
        if (style.align == TextAlign::Center) {
            x += (rect.w - line.width) / 2.0F;
        } else if (style.align == TextAlign::Right) {
            x += rect.w - line.width;
        }
        for (auto& piece : line.pieces) {
            piece.box.x += x;
            piece.box.y = y;
            piece.fontSize = fitted.fontSize;
            placed.push_back(std::move(piece));
        }
        // Lines without pieces advance y as well, which keeps blank lines visible.
        y += fittedLineHeight;
    }
    return placed;
}

} // namespace zeroin::platform
