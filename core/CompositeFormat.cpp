/*
 * Expands composite formats such as "{0,8:N2}" into text. Parser copies literal characters and, at
 * a placeholder, reads the index, alignment and specifier, has the chosen LogArgument render
 * itself and pads the result. Render dispatches on the stored type: numbers have their specifier
 * parsed first and then go to the integer or floating renderer. Both renderers try RenderExact
 * before their own formats. Malformed formats and unsupported specifiers end in a FormatError, so
 * no partial text is returned.
 */
#include "core/CompositeFormat.hpp"

#include "core/NumberPatterns.hpp"
#include "platform/data/FloatText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <system_error>

namespace zeroin {

namespace {

// Larger indices and widths are typos, and would otherwise allocate without bound.
constexpr std::size_t maxIndex = 1'000'000;
// Both limits are exclusive, since Number refuses a value that reaches them: 999,999 is the
// largest accepted.
constexpr std::size_t maxWidth = 1'000'000;

// Compares ASCII ranges, so the locale has no say, and bytes of multi-byte characters, which may
// be negative as char, simply fail the test.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A letter of 0 with an empty mask means that no format was given. The mask is a view into the
// format string and must not outlive it.
struct Specifier {
    char letter = 0;
    std::optional<int> precision;
    // A custom mask such as "#,##0.00"; the letter is then 0.
    std::string_view mask;
};

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A standard format is one letter and at most two digits; anything with a digit placeholder is a custom
// mask. The standard formats that depend on a culture or that the log has no use for are refused by name.
Specifier ParseSpecifier(std::string_view format) {
    Specifier specifier;
    if (format.empty()) {
        return specifier;
    }
    const std::string_view digits = format.substr(1);
    // The digit test holds for an empty rest, so "N" passes as well as "N2". "0.00" fails on its
    // first character and "F2x" on its last, and both go to the mask check.
    if (!IsLetter(format.front()) || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
        if (!ExactDecimal::IsCustomMask(format)) {
            throw FormatError("Unknown format specifier \"" + std::string(format) + "\"");
        }
        specifier.mask = format;
        return specifier;
    }
    specifier.letter = format.front();
    // Builds the exception and leaves the throw to the caller.
    const auto unsupported = [&](std::string_view why) {
        return FormatError("Unsupported format specifier \"" + std::string(format) +
                           "\": " + std::string(why));
    };
    if (std::string_view("CcPpBb").find(specifier.letter) != std::string_view::npos) {
        throw unsupported("currency, percent and binary formats are not supported");
    }
    if (std::string_view("DdNnFfXxGgRrEe").find(specifier.letter) == std::string_view::npos) {
        throw FormatError("Unknown format specifier \"" + std::string(format) + "\"");
    }
    // The count of digits is limited, not the value, so "F007" is refused too. With two digits at
    // most, the precision below cannot overflow.
    if (digits.size() > 2) {
        throw unsupported("precisions above 99 are not supported");
    }
    // A missing precision stays distinct from zero: "N" later falls back to two decimals, while
    // "N0" asks for none.
    if (!digits.empty()) {
        int precision = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), precision);
        specifier.precision = precision;
    }
    if ((specifier.letter == 'R' || specifier.letter == 'r') && specifier.precision) {
        throw unsupported("the round-trip format takes no precision");
    }
    return specifier;
}

char ExponentLetter(char formatLetter) {
    return formatLetter == 'e' || formatLetter == 'g' ? 'e' : 'E';
}

// The formats that round the exact decimal value: E, G with a precision, and custom masks. Empty when the
// specifier is none of them.
std::optional<std::string> RenderExact(const ExactDecimal& value, Specifier specifier) {
    if (!specifier.mask.empty()) {
        return value.Custom(specifier.mask);
    }
    switch (specifier.letter) {
    case 'E':
    case 'e':
        return value.Scientific(specifier.precision.value_or(6), ExponentLetter(specifier.letter), 3);
    case 'G':
    case 'g':
        // G and G0 are not rounded here. The empty result sends them on to the caller's own plain
        // or shortest form.
        if (specifier.precision.value_or(0) > 0) {
            return value.General(*specifier.precision, ExponentLetter(specifier.letter));
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void GroupThousands(std::string& text) {
    // Grouping starts after a minus sign, so "-123" does not become "-,123".
    const std::size_t begin = (!text.empty() && text.front() == '-') ? 1 : 0;
    std::size_t end = text.find('.');
    if (end == std::string::npos) {
        end = text.size();
    }
    // Works leftwards from the decimal point, so an insertion does not shift the positions still
    // to be visited. "1234567.5" gets a comma at 4, then at 1, and becomes "1,234,567.5".
    for (std::size_t at = end; at > begin + 3; at -= 3) {
        text.insert(at - 3, 1, ',');
    }
}

// Gives the point and its zeros, ".00" for 2. For 0 it gives nothing, so no bare point is left at
// the end.
std::string Decimals(int count) {
    if (count <= 0) {
        return {};
    }
    std::string decimals(static_cast<std::size_t>(count) + 1, '0');
    decimals.front() = '.';
    return decimals;
}

// Decimal forms use the sign and magnitude, while hexadecimal uses the bits, already cut to the
// argument's width. A one-byte -1 thus has magnitude 1 but bits FF.
std::string RenderInteger(bool negative, std::uint64_t magnitude, std::uint64_t bits, Specifier specifier) {
    if (auto exact = RenderExact(ExactDecimal::Of(negative, magnitude), specifier)) {
        return *exact;
    }
    const int precision = specifier.precision.value_or(0);
    switch (specifier.letter) {
    case 'X':
    case 'x': {
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, bits, 16);
        std::string text(digits, written.ptr);
        if (specifier.letter == 'X') {
            for (char& c : text) {
                if (c >= 'a' && c <= 'f') {
                    c = static_cast<char>(c - 'a' + 'A');
                }
            }
        }
        // The precision is a minimum length here: 255 with X4 gives "00FF", and longer text is not
        // cut.
        if (text.size() < static_cast<std::size_t>(precision)) {
            text.insert(0, static_cast<std::size_t>(precision) - text.size(), '0');
        }
        return text;
    }
    default:
        break;
    }
    std::string text = std::to_string(magnitude);
    // Zeros go in before the sign, so the precision counts digits alone: -5 with D3 gives "-005".
    if ((specifier.letter == 'D' || specifier.letter == 'd') &&
        text.size() < static_cast<std::size_t>(precision)) {
        text.insert(0, static_cast<std::size_t>(precision) - text.size(), '0');
    }
    if (negative) {
        text.insert(0, 1, '-');
    }
    // An integer has no fraction to round, so N and F append zeros: -1234567 with N gives
    // "-1,234,567.00". D, G, R and an empty specifier keep the text as it is.
    switch (specifier.letter) {
    case 'N':
    case 'n':
        GroupThousands(text);
        text += Decimals(specifier.precision.value_or(2));
        break;
    case 'F':
    case 'f':
        text += Decimals(specifier.precision.value_or(2));
        break;
    default:
        break;
    }
    return text;
}

// The shortest text that reads back as the same value, switching to an exponent as the log's readers
// expect: from 1E+15 for a double and 1E+07 for a float, and below 0.0001.
template <class T> std::string RenderShortest(T value) {
    // NaN and the infinities leave here, because the code below relies on finding digits and an
    // exponent.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    const std::string shortest = platform::ShortestScientific(value);
    const std::string_view scientific = shortest;
    const std::size_t e = scientific.find('e');
    std::string digits;
    // Keeps the digits without sign or point: "1.25e+03" leaves "125", and the exponent 3 is read
    // separately below.
    for (const char c : scientific.substr(0, e)) {
        if (IsDigit(c)) {
            digits += c;
        }
    }
    // Builds a string of one minus sign or none. It follows the text rather than a comparison with
    // zero, so a sign on negative zero is kept.
    const std::string sign(scientific.front() == '-' ? 1 : 0, '-');
    int exponent = 0;
    const std::string_view exponentText = scientific.substr(e + 1);
    // std::from_chars accepts a leading minus but not a plus, so the plus is skipped.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    const int scientificFrom = std::is_same_v<T, float> ? 7 : 15;
    // Built by appending: g++ 12 warns falsely about overlapping copies in chains of string +.
    std::string text = sign;
    // The exponent form puts the point after the first digit and writes at least two exponent
    // digits: digits "125" with exponent 20 give "1.25E+20", and "1" with -5 gives "1E-05".
    if (exponent >= scientificFrom || exponent < -4) {
        text.append(digits, 0, 1);
        if (digits.size() > 1) {
            text.append(1, '.').append(digits, 1);
        }
        const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
        text.append(exponent < 0 ? "E-" : "E+");
        if (magnitude.size() < 2) {
            text.append(1, '0');
        }
        return text.append(magnitude);
    }
    if (exponent < 0) {
        // The exponent is -4 to -1 here. Digits "125" with exponent -3 get two zeros after the
        // point: "0.00125".
        return text.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    }
    // The exponent places the point. Digits "125" with exponent 4 need five integer digits and are
    // filled up to "12500"; with exponent 1 the point falls inside, giving "12.5".
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        return text.append(digits).append(integerDigits - digits.size(), '0');
    }
    return text.append(digits, 0, integerDigits).append(1, '.').append(digits, integerDigits);
}

// Fixed-point with the midpoint rounded away from zero, so 2.5 with F0 is "3" and 0.125 with F2 "0.13".
std::string RenderFixed(double value, int precision) {
    // A value midway between two decimals of this precision has at most precision + 1 binary
    // fraction digits, so scaling by that power of two leaves a whole number. For 0.125 with
    // precision 2, 0.125 × 8 is 1, a possible tie; 0.1 stays fractional and skips the check.
    const double scaledFraction = std::ldexp(value - std::trunc(value), precision + 1);
    if (scaledFraction == std::trunc(scaledFraction)) {
        // At most precision + 1 binary fraction digits, so this decimal text is exact.
        if (platform::FixedDigits(value, precision + 1).back() == '5') {
            // A last digit of 5 marks a true tie. One step away from zero puts the value just past
            // the midpoint, so rounding to nearest goes outward for both signs. A value such as
            // 2.0 ends in 0 and is left alone.
            value = std::nextafter(value, value > 0 ? std::numeric_limits<double>::infinity()
                                                    : -std::numeric_limits<double>::infinity());
        }
    }
    return platform::FixedDigits(value, precision);
}

template <class T> std::string RenderFloating(T value, Specifier specifier) {
    if (std::isfinite(value)) {
        // Widening a float to double is exact, so one ExactDecimal path serves both types.
        if (auto exact = RenderExact(ExactDecimal::Of(static_cast<double>(value)), specifier)) {
            return *exact;
        }
    } else if (!specifier.mask.empty() || specifier.letter == 'E' || specifier.letter == 'e') {
        // NaN and the infinities have no digits to put into a mask or an exponent form, so their
        // names are returned instead.
        return RenderShortest(value);
    }
    switch (specifier.letter) {
    case 0:
    case 'G':
    case 'g':
    case 'R':
    case 'r':
        // The value keeps its own type here, so a float 0.1 prints as "0.1" and not with the extra
        // digits that it would show as a double.
        return RenderShortest(value);
    case 'F':
    case 'f':
    case 'N':
    case 'n': {
        if (!std::isfinite(value)) {
            return RenderShortest(value);
        }
        std::string text = RenderFixed(static_cast<double>(value), specifier.precision.value_or(2));
        if (specifier.letter == 'N' || specifier.letter == 'n') {
            GroupThousands(text);
        }
        return text;
    }
    default:
        // D and X end here, for NaN and the infinities too. E does not, since both branches above
        // have dealt with it.
        throw FormatError(std::string("Format specifier \"") + specifier.letter + "\" is for integers only");
    }
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte "é"
// counts as one column when padding.
std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// The methods share the read position "at" and move it forward as they consume text. The format
// and arguments are views, so their owners must outlive Run.
class Parser {
public:
    Parser(std::string_view format, std::span<const LogArgument> args) : format(format), args(args) {}

    std::string Run() {
        std::string out;
        while (at < format.size()) {
            const char c = format[at];
            // Doubled braces are tested before single ones, so "{{0}}" comes out as the literal
            // "{0}" and no argument is looked up.
            if (c == '{' && Peek(1) == '{') {
                out += '{';
                at += 2;
            } else if (c == '}' && Peek(1) == '}') {
                out += '}';
                at += 2;
            } else if (c == '{') {
                AppendPlaceholder(out);
            } else if (c == '}') {
                Fail(at, "a '}' that closes no placeholder (write \"}}\" for a brace)");
            } else {
                out += c;
                ++at;
            }
        }
        return out;
    }

private:
    // Past the end this gives '\0', which matches none of the characters tested for, so callers
    // need no bounds check of their own.
    char Peek(std::size_t ahead) const { return at + ahead < format.size() ? format[at + ahead] : '\0'; }

    [[noreturn]] void Fail(std::size_t position, std::string_view problem) const {
        throw FormatError("Bad format string \"" + std::string(format) + "\" at position " +
                          std::to_string(position) + ": " + std::string(problem));
    }

    void SkipSpaces() {
        while (Peek(0) == ' ') {
            ++at;
        }
    }

    std::size_t Number(std::size_t limit, std::string_view what) {
        if (!IsDigit(Peek(0))) {
            Fail(at, "expected " + std::string(what));
        }
        const std::size_t start = at;
        std::size_t value = 0;
        while (IsDigit(Peek(0))) {
            value = value * 10 + static_cast<std::size_t>(format[at] - '0');
            // Testing after each digit stops a long run of digits before the value can overflow.
            // The error points at the start of the number.
            if (value >= limit) {
                Fail(start, std::string(what) + " too large");
            }
            ++at;
        }
        return value;
    }

    void AppendPlaceholder(std::string& out) {
        // Remembers the opening brace for the missing-argument error and steps past it.
        const std::size_t open = at++;
        const std::size_t index = Number(maxIndex, "an argument index");
        // Spaces may follow the index, the comma and the width, as in "{0 , -5 :N2}", but not come
        // before the index: "{ 0}" is refused.
        SkipSpaces();
        std::size_t width = 0;
        bool leftAlign = false;
        if (Peek(0) == ',') {
            ++at;
            SkipSpaces();
            if (Peek(0) == '-') {
                leftAlign = true;
                ++at;
            }
            width = Number(maxWidth, "an alignment");
            SkipSpaces();
        }
        std::string_view specifier;
        if (Peek(0) == ':') {
            // The specifier runs unchanged, spaces included, up to the first '}', so it cannot
            // contain a brace. "{0:}" gives an empty one, the same as no specifier.
            const std::size_t start = ++at;
            while (at < format.size() && format[at] != '}') {
                if (format[at] == '{') {
                    Fail(at, "a '{' inside a format");
                }
                ++at;
            }
            specifier = format.substr(start, at - start);
        }
        if (Peek(0) != '}') {
            Fail(at, at < format.size() ? "unexpected character in placeholder" : "placeholder not closed");
        }
        ++at;
        // The index is checked after the whole placeholder has been read, so a syntax error in it
        // is reported first.
        if (index >= args.size()) {
            Fail(open, "placeholder " + std::to_string(index) + " has no argument (" +
                           std::to_string(args.size()) + " given)");
        }

        std::string text = args[index].Render(specifier);
        const std::size_t length = CodePoints(text);
        // The width is a minimum and longer text is not cut. For 42, "{0,5}" puts three spaces in
        // front and "{0,-5}" puts them behind.
        if (length < width) {
            text.insert(leftAlign ? text.size() : 0, width - length, ' ');
        }
        out += text;
    }

    std::string_view format;
    std::span<const LogArgument> args;
    std::size_t at = 0;
};

} // namespace

// Booleans and strings ignore the specifier without parsing it, so even an unknown one raises no
// error for them.
std::string LogArgument::Render(std::string_view format) const {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                const bool negative = v < 0;
                const auto bits = static_cast<std::uint64_t>(v);
                // Subtracting in unsigned arithmetic is defined for the lowest value too: -2^63
                // gives the magnitude 2^63, which a signed negation could not hold.
                const std::uint64_t magnitude = negative ? 0 - bits : bits;
                // Drops the sign extension above the argument's own width, so -1 held in 4 bytes
                // prints as FFFFFFFF in hexadecimal. Eight bytes are a separate case because
                // shifting a 64-bit value by 64 is undefined.
                const std::uint64_t mask =
                    bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
                return RenderInteger(negative, magnitude, bits & mask, ParseSpecifier(format));
            } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                return RenderInteger(false, v, v, ParseSpecifier(format));
            } else {
                return RenderFloating(v, ParseSpecifier(format));
            }
        },
        value);
}

std::string FormatComposite(std::string_view format, std::span<const LogArgument> args) {
    return Parser(format, args).Run();
}

} // namespace zeroin
