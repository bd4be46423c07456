#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zeroin {

// A number's exact decimal digits, so that formats round the value itself (the midpoint away from zero)
// and never a binary approximation of it: 0.125 with two decimals is "0.13", 1.005 is "1.00".
class ExactDecimal {
public:
    static ExactDecimal Of(bool negative, std::uint64_t magnitude);
    // A finite value; a float is widened exactly.
    static ExactDecimal Of(double value);

    // Scientific notation with `decimals` digits after the point and an exponent of at least
    // `exponentDigits` digits: 1234.5 with 2 and 3 is "1.23E+003".
    std::string Scientific(int decimals, char exponentLetter, int exponentDigits) const;
    // `significant` digits, fixed-point unless the exponent is below -4 or not below `significant`,
    // trailing zeros dropped: 1234.5 with 3 is "1.23E+03", 0.000123 with 2 is "0.00012".
    std::string General(int significant, char exponentLetter) const;
    // A custom mask of digit placeholders "0" (a digit always) and "#" (a digit if there is one), a
    // decimal point, "," for thousands groups (between placeholders) or thousands scaling (before the
    // point), "%" for percent, and literal text ('quoted', "quoted" or after a backslash). A value that
    // rounds to zero shows no minus sign.
    // Throws FormatError for what the log does not support: sections (";"), exponents ("0.0E+0") and
    // per mille.
    std::string Custom(std::string_view mask) const;

    // Whether a format is a custom mask rather than a standard letter: it has a digit placeholder.
    static bool IsCustomMask(std::string_view format);

private:
    ExactDecimal(bool negative, std::string digits, int pointAt);

    bool IsZero() const { return digits.empty(); }
    // Rounds at the given digit counted from the first significant one (0 rounds to a power of ten or to
    // zero), the midpoint away from zero.
    void RoundToDigits(int kept);
    void RoundToDecimals(int decimals) { RoundToDigits(pointAt + decimals); }
    // The digit worth 10^power, '0' beyond the stored ones.
    char DigitAt(int power) const;
    std::string Sign() const { return negative && !IsZero() ? "-" : ""; }

    bool negative = false;
    // The significant digits, without leading or trailing zeros; empty for zero.
    std::string digits;
    // The value is 0.digits times 10^pointAt.
    int pointAt = 0;
};

} // namespace zeroin
