#include "core/NumberPatterns.hpp"

#include "core/CompositeFormat.hpp"
#include "platform/data/FloatText.hpp"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace zeroin {

namespace {

// Enough fraction digits for the exact value of the smallest double.
constexpr int exactDecimals = 1074;

// The digit count is a minimum: 5 with three digits gives "E+005", while -308 with two stays
// "E-308".
std::string ExponentText(int exponent, char letter, int minimumDigits) {
    std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    if (magnitude.size() < static_cast<std::size_t>(minimumDigits)) {
        magnitude.insert(0, static_cast<std::size_t>(minimumDigits) - magnitude.size(), '0');
    }
    std::string text(1, letter);
    text += exponent < 0 ? '-' : '+';
    return text + magnitude;
}

[[noreturn]] void Unsupported(std::string_view mask, std::string_view what) {
    throw FormatError("Unsupported format specifier \"" + std::string(mask) + "\": " + std::string(what));
}

// Only a Literal carries text; for the other kinds the kind says it all.
struct MaskToken {
    enum class Kind { Zero, Hash, Point, Comma, Percent, Literal };
    Kind kind;
    std::string text;
};

std::vector<MaskToken> Tokenize(std::string_view mask) {
    using Kind = MaskToken::Kind;
    std::vector<MaskToken> tokens;
    for (std::size_t at = 0; at < mask.size(); ++at) {
        const char c = mask[at];
        switch (c) {
        case '0':
            tokens.push_back({Kind::Zero, {}});
            break;
        case '#':
            tokens.push_back({Kind::Hash, {}});
            break;
        case '.':
            tokens.push_back({Kind::Point, {}});
            break;
        case ',':
            tokens.push_back({Kind::Comma, {}});
            break;
        case '%':
            tokens.push_back({Kind::Percent, {}});
            break;
        case ';':
            // Needs no break, as Unsupported always throws.
            Unsupported(mask, "sections are not supported");
        case '\\':
            if (++at == mask.size()) {
                throw FormatError("Bad format specifier \"" + std::string(mask) +
                                  "\": a backslash at the end");
            }
            tokens.push_back({Kind::Literal, std::string(1, mask[at])});
            break;
        case '\'':
        case '"': {
            const std::size_t close = mask.find(c, at + 1);
            if (close == std::string_view::npos) {
                throw FormatError("Bad format specifier \"" + std::string(mask) + "\": a quote not closed");
            }
            tokens.push_back({Kind::Literal, std::string(mask.substr(at + 1, close - at - 1))});
            // Rests on the closing quote, which the loop's own increment then steps over.
            at = close;
            break;
        }
        case 'E':
        case 'e': {
            // The letter is refused only where it would begin an exponent; before anything else it
            // is plain text.
            const char next = at + 1 < mask.size() ? mask[at + 1] : '\0';
            if (next == '0' || next == '+' || next == '-') {
                Unsupported(mask, "exponents in a custom format are not supported");
            }
            tokens.push_back({Kind::Literal, std::string(1, c)});
            break;
        }
        default:
            if (mask.substr(at).starts_with("\u2030")) {
                Unsupported(mask, "per mille is not supported");
            }
            // Works byte by byte: the bytes of a longer UTF-8 character become consecutive
            // literals and join up again in the output.
            tokens.push_back({Kind::Literal, std::string(1, c)});
            break;
        }
    }
    return tokens;
}

bool IsPlaceholder(const MaskToken& token) {
    return token.kind == MaskToken::Kind::Zero || token.kind == MaskToken::Kind::Hash;
}

// What a custom mask asks of the number: where its point is, how many digits go on either side of it
// and how many of those are kept when zero, whether the integer part is grouped by thousands, and the
// powers of ten its percent signs and scaling commas move the value by.
struct MaskShape {
    std::size_t point = 0;
    int integerPlaces = 0;
    int minimumInteger = 0;
    int fractionPlaces = 0;
    int minimumFraction = 0;
    int percents = 0;
    int scalings = 0;
    bool grouped = false;
};

MaskShape MeasureMask(const std::vector<MaskToken>& tokens) {
    using Kind = MaskToken::Kind;
    MaskShape shape;
    shape.point = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Point) {
            shape.point = i;
            break;
        }
    }
    std::size_t lastIntegerPlace = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const MaskToken& token = tokens[i];
        if (token.kind == Kind::Percent) {
            ++shape.percents;
        }
        if (!IsPlaceholder(token)) {
            continue;
        }
        if (i < shape.point) {
            ++shape.integerPlaces;
            if (token.kind == Kind::Zero && shape.minimumInteger == 0) {
                shape.minimumInteger = 1;
            } else if (shape.minimumInteger > 0) {
                ++shape.minimumInteger;
            }
            if (lastIntegerPlace != tokens.size() && tokens[i - 1].kind == Kind::Comma) {
                shape.grouped = true;
            }
            lastIntegerPlace = i;
        } else {
            ++shape.fractionPlaces;
            if (token.kind == Kind::Zero) {
                shape.minimumFraction = shape.fractionPlaces;
            }
        }
    }
    // Commas right after the last integer placeholder, up to the point, divide by a thousand each.
    for (std::size_t i = lastIntegerPlace + 1;
         i < shape.point && i < tokens.size() && tokens[i].kind == Kind::Comma; ++i) {
        ++shape.scalings;
    }
    return shape;
}

// The digits of the scaled and rounded value that a mask shows, padded and trimmed to its placeholders.
struct MaskDigits {
    std::string integer;
    std::string fraction;
};

// The mask with its placeholders filled: integer digits beyond the placeholders go before the first.
std::string LayOutMask(const std::vector<MaskToken>& tokens, const MaskShape& shape,
                       const MaskDigits& digits) {
    using Kind = MaskToken::Kind;
    std::string text;
    const auto appendIntegerDigit = [&](std::size_t index) {
        text += digits.integer[index];
        const std::size_t fromRight = digits.integer.size() - 1 - index;
        if (shape.grouped && fromRight > 0 && fromRight % 3 == 0) {
            text += ',';
        }
    };
    int integerPlace = 0;
    std::size_t fractionPlace = 0;
    const auto excess = static_cast<std::ptrdiff_t>(digits.integer.size()) - shape.integerPlaces;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const MaskToken& token = tokens[i];
        if (IsPlaceholder(token) && i < shape.point) {
            if (integerPlace == 0) {
                for (std::ptrdiff_t d = 0; d < excess; ++d) {
                    appendIntegerDigit(static_cast<std::size_t>(d));
                }
            }
            const std::ptrdiff_t index = excess + integerPlace++;
            if (index >= 0) {
                appendIntegerDigit(static_cast<std::size_t>(index));
            }
        } else if (IsPlaceholder(token)) {
            if (fractionPlace < digits.fraction.size()) {
                text += digits.fraction[fractionPlace];
            }
            ++fractionPlace;
        } else if (token.kind == Kind::Point) {
            if (i == shape.point && shape.integerPlaces == 0) {
                text += digits.integer;
            }
            if (i == shape.point && !digits.fraction.empty()) {
                text += '.';
            }
        } else if (token.kind == Kind::Percent) {
            text += '%';
        } else if (token.kind == Kind::Literal) {
            text += token.text;
        }
    }
    return text;
}

} // namespace

// Brings the digits to their one stored form. "00120" with pointAt 3 becomes "12" with pointAt 1,
// which is 1.2 either way; zero becomes no digits with pointAt 0 and keeps its sign flag.
ExactDecimal::ExactDecimal(bool negative, std::string digits, int pointAt)
    : negative(negative), digits(std::move(digits)), pointAt(pointAt) {
    // The member has to be named through this, because the parameter of the same name has been
    // moved from.
    const std::size_t first = this->digits.find_first_not_of('0');
    if (first == std::string::npos) {
        this->digits.clear();
        this->pointAt = 0;
        return;
    }
    this->digits.erase(0, first);
    this->pointAt -= static_cast<int>(first);
    this->digits.erase(this->digits.find_last_not_of('0') + 1);
}

// The point starts behind the last digit: 1500 has pointAt 4 and keeps it when the digits shrink
// to "15".
ExactDecimal ExactDecimal::Of(bool negative, std::uint64_t magnitude) {
    std::string text = std::to_string(magnitude);
    const int length = static_cast<int>(text.size());
    return {negative, std::move(text), length};
}

// Removing the point leaves its old position as pointAt: 0.5 turns into "05000..." with pointAt 1,
// then "5" with pointAt 0. The text must contain a point, or erase throws std::out_of_range.
ExactDecimal ExactDecimal::Of(double value) {
    std::string text = platform::FixedDigits(std::fabs(value), exactDecimals);
    const std::size_t point = text.find('.');
    text.erase(point, 1);
    return {std::signbit(value), std::move(text), static_cast<int>(point)};
}

bool ExactDecimal::IsCustomMask(std::string_view format) {
    return format.find_first_of("0#") != std::string_view::npos;
}

void ExactDecimal::RoundToDigits(int kept) {
    if (kept >= static_cast<int>(digits.size())) {
        return;
    }
    const bool up = kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5';
    digits.resize(static_cast<std::size_t>(kept < 0 ? 0 : kept));
    if (up) {
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '9') {
            digits[--at] = '0';
        }
        if (at == 0) {
            digits.insert(0, 1, '1');
            ++pointAt;
        } else {
            ++digits[at - 1];
        }
    }
    *this = ExactDecimal(negative, std::move(digits), pointAt);
}

// Power 0 is the units digit. For 123.4 ("1234", pointAt 3) power 0 reads index 2, '3', and power
// -1 reads '4'; a power outside the stored digits reads as '0'.
char ExactDecimal::DigitAt(int power) const {
    const int index = pointAt - 1 - power;
    return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)]
                                                                 : '0';
}

std::string ExactDecimal::Scientific(int decimals, char exponentLetter, int exponentDigits) const {
    ExactDecimal rounded = *this;
    rounded.RoundToDigits(decimals + 1);
    // Taken from the rounded value, since a carry can raise it: 9.996 with two decimals becomes 10
    // and has exponent 1.
    const int exponent = rounded.IsZero() ? 0 : rounded.pointAt - 1;
    std::string text = rounded.Sign();
    text += rounded.DigitAt(exponent);
    if (decimals > 0) {
        text += '.';
        for (int i = 1; i <= decimals; ++i) {
            text += rounded.DigitAt(exponent - i);
        }
    }
    return text + ExponentText(exponent, exponentLetter, exponentDigits);
}

std::string ExactDecimal::General(int significant, char exponentLetter) const {
    ExactDecimal rounded = *this;
    rounded.RoundToDigits(significant);
    if (rounded.IsZero()) {
        return "0";
    }
    const int exponent = rounded.pointAt - 1;
    std::string text = rounded.Sign();
    // With three significant digits, 123456 has exponent 5 and becomes "1.23E+05", while 0.0001
    // has exponent -4 and is still written in full.
    if (exponent >= -4 && exponent < significant) {
        for (int power = exponent > 0 ? exponent : 0; power >= 0; --power) {
            text += rounded.DigitAt(power);
        }
        // The power of ten of the last stored digit.
        const int lowest = rounded.pointAt - static_cast<int>(rounded.digits.size());
        if (lowest < 0) {
            text += '.';
            for (int power = -1; power >= lowest; --power) {
                text += rounded.DigitAt(power);
            }
        }
        return text;
    }
    text += rounded.digits.front();
    if (rounded.digits.size() > 1) {
        text.append(1, '.').append(rounded.digits, 1);
    }
    return text + ExponentText(exponent, exponentLetter, 2);
}

std::string ExactDecimal::Custom(std::string_view mask) const {
    const std::vector<MaskToken> tokens = Tokenize(mask);
    const MaskShape shape = MeasureMask(tokens);

    ExactDecimal value = *this;
    value.pointAt += 2 * shape.percents - 3 * shape.scalings;
    value.RoundToDecimals(shape.fractionPlaces);

    MaskDigits digits;
    for (int power = value.pointAt - 1; power >= 0; --power) {
        digits.integer += value.DigitAt(power);
    }
    if (digits.integer.size() < static_cast<std::size_t>(shape.minimumInteger)) {
        digits.integer.insert(0, static_cast<std::size_t>(shape.minimumInteger) - digits.integer.size(), '0');
    }
    for (int power = -1; power >= -shape.fractionPlaces; --power) {
        digits.fraction += value.DigitAt(power);
    }
    while (digits.fraction.size() > static_cast<std::size_t>(shape.minimumFraction) &&
           digits.fraction.back() == '0') {
        digits.fraction.pop_back();
    }
    return value.Sign() + LayOutMask(tokens, shape, digits);
}

} // namespace zeroin
