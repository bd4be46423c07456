#include "platform/ui/TextDirection.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zeroin::platform {

namespace {

// An Arabic letter's presentation forms: isolated, final, initial, medial (0 where it has none). A letter
// with no final form joins neither side; with no initial form, only the letter before it.
struct ArabicForms {
    char32_t letter;
    std::array<char32_t, 4> forms;
};
// clang-format off
constexpr ArabicForms ArabicLetters[] = {
    {0x0621, {0xFE80, 0, 0, 0}}, {0x0622, {0xFE81, 0xFE82, 0, 0}}, {0x0623, {0xFE83, 0xFE84, 0, 0}},
    {0x0624, {0xFE85, 0xFE86, 0, 0}}, {0x0625, {0xFE87, 0xFE88, 0, 0}},
    {0x0626, {0xFE89, 0xFE8A, 0xFE8B, 0xFE8C}}, {0x0627, {0xFE8D, 0xFE8E, 0, 0}},
    {0x0628, {0xFE8F, 0xFE90, 0xFE91, 0xFE92}}, {0x0629, {0xFE93, 0xFE94, 0, 0}},
    {0x062A, {0xFE95, 0xFE96, 0xFE97, 0xFE98}}, {0x062B, {0xFE99, 0xFE9A, 0xFE9B, 0xFE9C}},
    {0x062C, {0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0}}, {0x062D, {0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4}},
    {0x062E, {0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8}}, {0x062F, {0xFEA9, 0xFEAA, 0, 0}},
    {0x0630, {0xFEAB, 0xFEAC, 0, 0}}, {0x0631, {0xFEAD, 0xFEAE, 0, 0}}, {0x0632, {0xFEAF, 0xFEB0, 0, 0}},
    {0x0633, {0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4}}, {0x0634, {0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8}},
    {0x0635, {0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC}}, {0x0636, {0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0}},
    {0x0637, {0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4}}, {0x0638, {0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8}},
    {0x0639, {0xFEC9, 0xFECA, 0xFECB, 0xFECC}}, {0x063A, {0xFECD, 0xFECE, 0xFECF, 0xFED0}},
    {0x0641, {0xFED1, 0xFED2, 0xFED3, 0xFED4}}, {0x0642, {0xFED5, 0xFED6, 0xFED7, 0xFED8}},
    {0x0643, {0xFED9, 0xFEDA, 0xFEDB, 0xFEDC}}, {0x0644, {0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0}},
    {0x0645, {0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4}}, {0x0646, {0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8}},
    {0x0647, {0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC}}, {0x0648, {0xFEED, 0xFEEE, 0, 0}},
    {0x0649, {0xFEEF, 0xFEF0, 0xFBE8, 0xFBE9}}, {0x064A, {0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4}},
    {0x0671, {0xFB50, 0xFB51, 0, 0}}, {0x0677, {0xFBDD, 0, 0, 0}}, {0x0679, {0xFB66, 0xFB67, 0xFB68, 0xFB69}},
    {0x067A, {0xFB5E, 0xFB5F, 0xFB60, 0xFB61}}, {0x067B, {0xFB52, 0xFB53, 0xFB54, 0xFB55}},
    {0x067E, {0xFB56, 0xFB57, 0xFB58, 0xFB59}}, {0x067F, {0xFB62, 0xFB63, 0xFB64, 0xFB65}},
    {0x0680, {0xFB5A, 0xFB5B, 0xFB5C, 0xFB5D}}, {0x0683, {0xFB76, 0xFB77, 0xFB78, 0xFB79}},
    {0x0684, {0xFB72, 0xFB73, 0xFB74, 0xFB75}}, {0x0686, {0xFB7A, 0xFB7B, 0xFB7C, 0xFB7D}},
    {0x0687, {0xFB7E, 0xFB7F, 0xFB80, 0xFB81}}, {0x0688, {0xFB88, 0xFB89, 0, 0}},
    {0x068C, {0xFB84, 0xFB85, 0, 0}}, {0x068D, {0xFB82, 0xFB83, 0, 0}}, {0x068E, {0xFB86, 0xFB87, 0, 0}},
    {0x0691, {0xFB8C, 0xFB8D, 0, 0}}, {0x0698, {0xFB8A, 0xFB8B, 0, 0}},
    {0x06A4, {0xFB6A, 0xFB6B, 0xFB6C, 0xFB6D}}, {0x06A6, {0xFB6E, 0xFB6F, 0xFB70, 0xFB71}},
    {0x06A9, {0xFB8E, 0xFB8F, 0xFB90, 0xFB91}}, {0x06AD, {0xFBD3, 0xFBD4, 0xFBD5, 0xFBD6}},
    {0x06AF, {0xFB92, 0xFB93, 0xFB94, 0xFB95}}, {0x06B1, {0xFB9A, 0xFB9B, 0xFB9C, 0xFB9D}},
    {0x06B3, {0xFB96, 0xFB97, 0xFB98, 0xFB99}}, {0x06BA, {0xFB9E, 0xFB9F, 0, 0}},
    {0x06BB, {0xFBA0, 0xFBA1, 0xFBA2, 0xFBA3}}, {0x06BE, {0xFBAA, 0xFBAB, 0xFBAC, 0xFBAD}},
    {0x06C0, {0xFBA4, 0xFBA5, 0, 0}}, {0x06C1, {0xFBA6, 0xFBA7, 0xFBA8, 0xFBA9}},
    {0x06C5, {0xFBE0, 0xFBE1, 0, 0}}, {0x06C6, {0xFBD9, 0xFBDA, 0, 0}}, {0x06C7, {0xFBD7, 0xFBD8, 0, 0}},
    {0x06C8, {0xFBDB, 0xFBDC, 0, 0}}, {0x06C9, {0xFBE2, 0xFBE3, 0, 0}}, {0x06CB, {0xFBDE, 0xFBDF, 0, 0}},
    {0x06CC, {0xFBFC, 0xFBFD, 0xFBFE, 0xFBFF}}, {0x06D0, {0xFBE4, 0xFBE5, 0xFBE6, 0xFBE7}},
    {0x06D2, {0xFBAE, 0xFBAF, 0, 0}}, {0x06D3, {0xFBB0, 0xFBB1, 0, 0}},
};
// clang-format on
enum Form { Isolated, Final, Initial, Medial };

const ArabicForms* FindArabic(char32_t c) {
    const auto* end = std::end(ArabicLetters);
    const auto* found = std::lower_bound(std::begin(ArabicLetters), end, c,
                                         [](const ArabicForms& a, char32_t b) { return a.letter < b; });
    return found != end && found->letter == c ? found : nullptr;
}

constexpr char32_t Tatweel = 0x0640;
constexpr char32_t Lam = 0x0644;

// Marks drawn on the letter before them: they neither join nor break a join.
bool IsArabicMark(char32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06ED);
}

bool JoinsAfter(char32_t c) {
    const auto* letter = FindArabic(c);
    return c == Tatweel || (letter != nullptr && letter->forms[Initial] != 0);
}

bool JoinsBefore(char32_t c) {
    const auto* letter = FindArabic(c);
    return c == Tatweel || (letter != nullptr && letter->forms[Final] != 0);
}

// The lam-alef ligature (isolated, final) for an alef after a lam.
std::optional<std::pair<char32_t, char32_t>> LamAlef(char32_t alef) {
    switch (alef) {
    case 0x0622:
        return std::pair{0xFEF5, 0xFEF6};
    case 0x0623:
        return std::pair{0xFEF7, 0xFEF8};
    case 0x0625:
        return std::pair{0xFEF9, 0xFEFA};
    case 0x0627:
        return std::pair{0xFEFB, 0xFEFC};
    default:
        return std::nullopt;
    }
}

// The nearest letter before `at` (or after, `step` 1) that is not a mark, or 0.
char32_t Neighbour(const std::u32string& text, std::size_t at, int step) {
    for (auto i = static_cast<std::ptrdiff_t>(at) + step;
         i >= 0 && i < static_cast<std::ptrdiff_t>(text.size()); i += step) {
        if (!IsArabicMark(text[static_cast<std::size_t>(i)])) {
            return text[static_cast<std::size_t>(i)];
        }
    }
    return 0;
}

// The Arabic letters in their joined forms, in logical order.
std::u32string ShapeArabic(const std::u32string& text) {
    std::u32string shaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const auto* letter = FindArabic(c);
        if (letter == nullptr) {
            shaped += c;
            continue;
        }
        const bool before = JoinsAfter(Neighbour(text, i, -1)) && letter->forms[Final] != 0;
        const char32_t next = Neighbour(text, i, 1);
        if (c == Lam && i + 1 < text.size() && LamAlef(text[i + 1])) {
            const auto ligature = *LamAlef(text[i + 1]);
            shaped += before ? ligature.second : ligature.first;
            ++i;
            continue;
        }
        const bool after = letter->forms[Initial] != 0 && JoinsBefore(next);
        const Form form = before && after ? Medial : before ? Final : after ? Initial : Isolated;
        const char32_t drawn = letter->forms[form];
        shaped += drawn != 0 ? drawn : letter->forms[Isolated];
    }
    return shaped;
}

enum class Kind { Left, Right, Number, Neutral, Mark };

bool IsRight(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF && !(c >= 0x0660 && c <= 0x0669) && !(c >= 0x06F0 && c <= 0x06F9)) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool IsMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 ||
           c == 0x05C2 || c == 0x05C4 || c == 0x05C5 || c == 0x05C7 || IsArabicMark(c);
}

Kind KindOf(char32_t c) {
    if ((c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) {
        return Kind::Number;
    }
    if (IsMark(c)) {
        return Kind::Mark;
    }
    if (IsRight(c)) {
        return Kind::Right;
    }
    const bool asciiLetter = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    if (c < 0x80 ? !asciiLetter
                 : (c <= 0xBF || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) || c >= 0xFFF0)) {
        return Kind::Neutral;
    }
    return Kind::Left;
}

bool IsNumberSeparator(char32_t c) {
    return c == U'.' || c == U',' || c == U':' || c == U'/' || c == U'+' || c == U'-';
}

Kind Direction(Kind kind) {
    return kind == Kind::Number ? Kind::Right : kind;
}

// Numbers, and the neutrals between letters, given a direction: a number after a left-to-right letter
// reads as one, a neutral between two of one direction takes it (a number counting as right to left),
// and any other neutral takes the line's.
void ResolveWeak(std::vector<Kind>& kinds, const std::u32string& text, Kind line) {
    const std::size_t n = kinds.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (kinds[i] == Kind::Mark) {
            kinds[i] = i > 0 ? kinds[i - 1] : Kind::Neutral;
        }
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (kinds[i] == Kind::Neutral && IsNumberSeparator(text[i]) && kinds[i - 1] == Kind::Number &&
            kinds[i + 1] == Kind::Number) {
            kinds[i] = Kind::Number;
        }
    }
    Kind strong = line;
    for (auto& kind : kinds) {
        if (kind == Kind::Left || kind == Kind::Right) {
            strong = kind;
        } else if (kind == Kind::Number && strong == Kind::Left) {
            kind = Kind::Left;
        }
    }
    for (std::size_t i = 0; i < n;) {
        std::size_t end = i;
        while (end < n && kinds[end] == Kind::Neutral) {
            ++end;
        }
        if (end == i) {
            ++i;
            continue;
        }
        const Kind before = i == 0 ? line : Direction(kinds[i - 1]);
        const Kind after = end == n ? line : Direction(kinds[end]);
        std::fill(kinds.begin() + static_cast<std::ptrdiff_t>(i),
                  kinds.begin() + static_cast<std::ptrdiff_t>(end), before == after ? before : line);
        i = end;
    }
}

// Each character's level: even left to right, odd right to left, numbers one above the letters around.
std::vector<int> Levels(const std::u32string& text) {
    std::vector<Kind> kinds;
    kinds.reserve(text.size());
    Kind line = Kind::Neutral;
    for (const char32_t c : text) {
        kinds.push_back(KindOf(c));
        if (line == Kind::Neutral && (kinds.back() == Kind::Left || kinds.back() == Kind::Right)) {
            line = kinds.back();
        }
    }
    line = line == Kind::Right ? Kind::Right : Kind::Left;
    ResolveWeak(kinds, text, line);
    const int base = line == Kind::Right ? 1 : 0;
    std::vector<int> levels;
    levels.reserve(kinds.size());
    for (const Kind kind : kinds) {
        levels.push_back(kind == Kind::Right ? 1 : kind == Kind::Number ? 2 : base == 0 ? 0 : 2);
    }
    return levels;
}

char32_t Mirrored(char32_t c) {
    constexpr std::pair<char32_t, char32_t> pairs[] = {{U'(', U')'}, {U'[', U']'}, {U'{', U'}'},
                                                       {U'<', U'>'}, {0xAB, 0xBB}, {0x2039, 0x203A}};
    for (const auto& [open, close] : pairs) {
        if (c == open || c == close) {
            return c == open ? close : open;
        }
    }
    return c;
}

// From the highest level down to 1, every stretch at that level or above reversed; a mark stays after
// the letter it is drawn on, and a bracket in a right-to-left stretch faces the other way.
std::u32string Reorder(const std::u32string& text, const std::vector<int>& levels) {
    std::vector<std::pair<std::u32string, int>> clusters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsMark(text[i]) && !clusters.empty()) {
            clusters.back().first += text[i];
        } else {
            clusters.push_back(
                {std::u32string(1, levels[i] % 2 == 1 ? Mirrored(text[i]) : text[i]), levels[i]});
        }
    }
    const int highest = std::max_element(levels.begin(), levels.end()) == levels.end()
                            ? 0
                            : *std::max_element(levels.begin(), levels.end());
    for (int level = highest; level >= 1; --level) {
        for (auto it = clusters.begin(); it != clusters.end();) {
            if (it->second < level) {
                ++it;
                continue;
            }
            auto end = std::find_if(it, clusters.end(), [level](const auto& c) { return c.second < level; });
            std::reverse(it, end);
            it = end;
        }
    }
    std::u32string out;
    for (const auto& cluster : clusters) {
        out += cluster.first;
    }
    return out;
}

std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80U            ? 1
                           : (lead >> 5U) == 0x6U  ? 2
                           : (lead >> 4U) == 0xEU  ? 3
                           : (lead >> 3U) == 0x1EU ? 4
                                                   : 0;
        char32_t c = length <= 1 ? lead : lead & (0x7FU >> static_cast<unsigned>(length));
        bool valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
        for (int i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
            valid = (next & 0xC0U) == 0x80U;
            c = (c << 6U) | (next & 0x3FU);
        }
        // A stray byte reads as U+FFFD, as the text renderer draws it.
        out += valid ? c : U'\uFFFD';
        at += valid ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

std::string Encode(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x80U) {
            out += static_cast<char>(u);
        } else if (u < 0x800U) {
            out += static_cast<char>(0xC0U | (u >> 6U));
            out += static_cast<char>(0x80U | (u & 0x3FU));
        } else if (u < 0x10000U) {
            out += static_cast<char>(0xE0U | (u >> 12U));
            out += static_cast<char>(0x80U | ((u >> 6U) & 0x3FU));
            out += static_cast<char>(0x80U | (u & 0x3FU));
        } else {
            out += static_cast<char>(0xF0U | (u >> 18U));
            out += static_cast<char>(0x80U | ((u >> 12U) & 0x3FU));
            out += static_cast<char>(0x80U | ((u >> 6U) & 0x3FU));
            out += static_cast<char>(0x80U | (u & 0x3FU));
        }
    }
    return out;
}

bool IsDevanagariConsonant(char32_t c) {
    return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F) || (c >= 0x0978 && c <= 0x097F);
}

constexpr char32_t DevanagariVowelSignI = 0x093F;
constexpr char32_t DevanagariNukta = 0x093C;
constexpr char32_t DevanagariVirama = 0x094D;

// Where the consonant cluster that ends just before `end` starts: consonants (each with its nukta)
// joined by viramas.
std::size_t ClusterStart(const std::u32string& text, std::size_t end) {
    std::size_t start = end;
    for (;;) {
        std::size_t at = start;
        if (at > 0 && text[at - 1] == DevanagariNukta) {
            --at;
        }
        if (at == 0 || !IsDevanagariConsonant(text[at - 1])) {
            return start;
        }
        start = at - 1;
        if (start < 2 || text[start - 1] != DevanagariVirama) {
            return start;
        }
        --start;
    }
}

} // namespace

std::string PrebaseVowelsFirst(std::string_view text) {
    // No Devanagari below U+0900, whose UTF-8 starts with 0xE0.
    if (text.find('\xE0') == std::string_view::npos) {
        return std::string(text);
    }
    std::u32string chars = Decode(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] != DevanagariVowelSignI) {
            continue;
        }
        const std::size_t start = ClusterStart(chars, i);
        std::rotate(chars.begin() + static_cast<std::ptrdiff_t>(start),
                    chars.begin() + static_cast<std::ptrdiff_t>(i),
                    chars.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
    return Encode(chars);
}

std::string VisualOrder(std::string_view logical) {
    // Most texts are ASCII; no right-to-left letter is below U+0590.
    if (std::all_of(logical.begin(), logical.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0xD6U; })) {
        return std::string(logical);
    }
    const std::u32string text = Decode(logical);
    if (std::none_of(text.begin(), text.end(), IsRight)) {
        return std::string(logical);
    }
    const std::u32string shaped = ShapeArabic(text);
    return Encode(Reorder(shaped, Levels(shaped)));
}

} // namespace zeroin::platform
