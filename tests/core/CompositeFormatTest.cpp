/*
 * Checks how FormatComposite turns a format string and its arguments into text, and which strings
 * it refuses. The accepted cases are tables of format, arguments and expected text that run
 * through one shared helper, split by alignment, integers, floating point, scientific and general
 * specifiers, and custom masks. The refusing tests keep their own tables and expect FormatError;
 * two of them also read the message. Rounding works on the exact stored value with halves going
 * away from zero, which explains pairs such as 0.125 and 1.005.
 */
#include "core/CompositeFormat.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin {
namespace {

// An enum argument is formatted as its underlying number: Error is expected to print 2.
enum class Level : std::int32_t { Log = 0, Warning = 1, Error = 2 };

struct Case {
    std::string format;
    LogArguments args;
    std::string expected;
};

// Uses EXPECT and streams the format string, so one wrong row names itself and the rest of the
// table still runs.
void ExpectFormats(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(FormatComposite(c.format, c.args), c.expected) << c.format;
    }
}

// Escapes pair up before placeholders are read: "{{{0}}}" is an escaped brace, the placeholder and
// an escaped brace, so 5 gives {5}. An argument's own text is not scanned again, so an argument
// "{}" stays as it is.
TEST(CompositeFormat, PlaceholdersBracesAndAlignment) {
    const std::string path = "/home/player/.local/share/zeroin/GameData.json";
    // The width is a minimum, applied after the specifier: 7 with D3 becomes 007 and is then
    // padded to five. Text longer than the width is kept whole. The row with é expects two spaces
    // at width 3 although the letter takes two bytes in UTF-8, so the width does not count bytes.
    ExpectFormats({
        {"File saved: {0}", {path}, "File saved: " + path},
        {"Local data successfully saved: {0}{1}",
         {"\n", std::string_view("{}")},
         "Local data successfully saved: \n{}"},
        {"No placeholders at all.", {}, "No placeholders at all."},
        {"{{0}}", {}, "{0}"},
        {"{{{0}}}", {5}, "{5}"},
        {"{1} then {0} then {1}", {"a", "b"}, "b then a then b"},
        {"Pause: {0}, focus: {1}", {true, false}, "Pause: True, focus: False"},
        {"[{0,6}]", {42}, "[    42]"},
        {"[{0,-6}]", {"ab"}, "[ab    ]"},
        {"[{0,2}]", {"longer"}, "[longer]"},
        {"[{0,5:D3}]", {7}, "[  007]"},
        {"[{0 , -4 }]", {1}, "[1   ]"},
        {"[{0,3}]", {"é"}, "[  é]"},
        {"{0}", {Level::Error}, "2"},
        {"{0}", {'x'}, "x"},
        {"{0}", {static_cast<const char*>(nullptr)}, ""},
        {"{0:X}", {"strings ignore formats"}, "strings ignore formats"},
    });
}

// D pads the digits and leaves the sign out of the count, so -42 with D4 is -0042. X shows the
// two's complement at the argument's own size: -1 gives eight Fs as an int and sixteen as an
// int64, and -2 as an int8 gives FE. Arguments therefore have to keep their original width.
TEST(CompositeFormat, IntegerFormats) {
    ExpectFormats({
        {"{0:D2}", {7}, "07"},
        {"{0:D2}", {123}, "123"},
        {"{0:D4}", {-42}, "-0042"},
        {"{0:d}", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"{0}", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
        {"{0}", {std::int64_t{638400000000000000}}, "638400000000000000"},
        {"{0:N}", {1234567}, "1,234,567.00"},
        {"{0:N0}", {-1234}, "-1,234"},
        {"{0:N1}", {999}, "999.0"},
        {"{0:F}", {3}, "3.00"},
        {"{0:X}", {255}, "FF"},
        {"{0:x4}", {255u}, "00ff"},
        {"{0:X}", {-1}, "FFFFFFFF"},
        {"{0:X}", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        {"{0:X}", {std::int8_t{-2}}, "FE"},
        {"{0:G}", {12}, "12"},
    });
}

// Without a specifier, the text is the shortest that reads back as the same value in the
// argument's own type, so 0.1f prints 0.1. The switch to an exponent depends on the type too: the
// float 12345678 already uses one, while a double of fifteen digits does not.
TEST(CompositeFormat, FloatingPointFormats) {
    ExpectFormats({
        {"{0}", {2.5}, "2.5"},
        {"{0}", {60.0f}, "60"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {1.0 / 3.0}, "0.3333333333333333"},
        {"{0}", {-0.0001}, "-0.0001"},
        {"{0}", {0.00012f}, "0.00012"},
        {"{0}", {0.00001}, "1E-05"},
        {"{0}", {1e15}, "1E+15"},
        {"{0}", {123456789012345.0}, "123456789012345"},
        {"{0}", {1.5e20f}, "1.5E+20"},
        {"{0}", {1234567.0f}, "1234567"},
        {"{0}", {12345678.0f}, "1.2345678E+07"},
        {"{0}", {std::numeric_limits<double>::quiet_NaN()}, "NaN"},
        {"{0}", {-std::numeric_limits<float>::infinity()}, "-Infinity"},
        {"{0:F}", {2.0f / 3.0f}, "0.67"},
        {"{0:F0}", {2.5}, "3"},
        {"{0:F0}", {-2.5}, "-3"},
        {"{0:F2}", {0.125}, "0.13"},
        {"{0:F2}", {1.005}, "1.00"},
        {"{0:F1}", {0.25f}, "0.3"},
        {"{0:N2}", {-1234567.891}, "-1,234,567.89"},
        {"{0:N}", {999.999}, "1,000.00"},
    });
}

// The precision of E counts digits after the point, that of G counts significant digits. G3 writes
// 100 plainly because its exponent 2 is below 3, whereas G2 gives 1E+02. Rounding can move the
// exponent: 9.999 with E2 becomes 10.00 and is written 1.00E+001.
TEST(CompositeFormat, ScientificAndGeneralFormatsRoundTheExactValue) {
    ExpectFormats({
        {"{0:E}", {1234.5678}, "1.234568E+003"},
        {"{0:E2}", {1234.5678}, "1.23E+003"},
        {"{0:e1}", {0.125}, "1.3e-001"},
        {"{0:E0}", {12345}, "1E+004"},
        {"{0:E2}", {-12345}, "-1.23E+004"},
        {"{0:E1}", {-2.5f}, "-2.5E+000"},
        {"{0:E}", {0}, "0.000000E+000"},
        {"{0:E2}", {9.999}, "1.00E+001"},
        {"{0:E2}", {1e300}, "1.00E+300"},
        {"{0:E3}", {5e-324}, "4.941E-324"},
        {"{0:E}", {std::numeric_limits<double>::infinity()}, "Infinity"},
        {"{0:G3}", {1}, "1"},
        {"{0:G3}", {12345}, "1.23E+04"},
        {"{0:G2}", {-0.000123}, "-0.00012"},
        {"{0:G5}", {1234.5678}, "1234.6"},
        {"{0:G4}", {0.00001234}, "1.234E-05"},
        {"{0:G3}", {2.5f}, "2.5"},
        {"{0:g2}", {1.5e20}, "1.5e+20"},
        {"{0:G1}", {0.25}, "0.3"},
        {"{0:G17}", {0.1}, "0.10000000000000001"},
        {"{0:G3}", {100.0}, "100"},
        {"{0:G2}", {100.0}, "1E+02"},
        {"{0:G2}", {-0.001f}, "-0.001"},
        {"{0:G0}", {0.1f}, "0.1"},
    });
}

// A comma behind the last digit place divides by a thousand, so 1234567 becomes 1234.567 and then
// 1,235 before the K. A percent sign multiplies by a hundred. A negative value that rounds to zero
// loses its sign. The largest uint64 must not pass through a double, which cannot hold all its
// digits.
TEST(CompositeFormat, CustomMasks) {
    ExpectFormats({
        {"{0:0.00}", {1.5}, "1.50"},
        {"{0:0.00}", {0.125}, "0.13"},
        {"{0:0.00}", {1.005}, "1.00"},
        {"{0:#,##0.00}", {1234567.891}, "1,234,567.89"},
        {"{0:#,##0}", {-1234}, "-1,234"},
        {"{0:#,##0,K}", {1234567}, "1,235K"},
        {"{0:#.##}", {0.5}, ".5"},
        {"{0:0.##}", {2.0}, "2"},
        {"{0:0.0#}", {2.25f}, "2.25"},
        {"{0:00}", {7}, "07"},
        {"{0:00.00}", {123.456}, "123.46"},
        {"{0:000.0}", {-3.14159}, "-003.1"},
        {"{0:.00}", {1.5}, "1.50"},
        {"{0:0%}", {0.256}, "26%"},
        {"{0:0.0 's'}", {2.5f}, "2.5 s"},
        {"{0:\\#0}", {5}, "#5"},
        {"{0:0.00}", {-0.001}, "0.00"},
        {"{0,8:0.0}", {3.25}, "     3.3"},
        {"{0:0}", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
        {"{0:0.00}", {std::numeric_limits<double>::quiet_NaN()}, "NaN"},
    });
}

TEST(CompositeFormat, UnsupportedSpecifiersAreRefusedByName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{0:C}", "C"},
        {"{0:P2}", "P2"},
        {"{0:b}", "b"},
        {"{0:D100}", "D100"},
        {"{0:R2}", "R2"},
        {"{0:Q}", "Q"},
        {"{0:0.00;(0.00)}", "0.00;(0.00)"},
        {"{0:0.0E+0}", "0.0E+0"},
        {"{0:0.0'}", "0.0'"},
        {"{0:0\u2030}", "0\u2030"},
    };
    for (const auto& [format, specifier] : cases) {
        try {
            FormatComposite(format, LogArguments{1.5});
            ADD_FAILURE() << format << " was accepted";
        } catch (const FormatError& error) {
            // The quotes are part of the search, so a letter C elsewhere in the message does not
            // count as naming the specifier "C".
            EXPECT_NE(std::string(error.what()).find('"' + specifier + '"'), std::string::npos)
                << format << ": " << error.what();
        }
    }
}

// Indices and widths too large for an integer must end in FormatError and not wrap round to a
// usable number. A blank before the index is refused, while blanks around the width are accepted
// in the alignment table above.
TEST(CompositeFormat, MalformedFormatsAndMissingArgumentsThrow) {
    const std::vector<std::pair<std::string, LogArguments>> cases = {
        {"{name}", {1}},
        {"{0", {1}},
        {"{", {}},
        {"}", {}},
        {"a } b", {}},
        {"{0}}", {1}},
        {"{-1}", {1}},
        {"{}", {1}},
        {"{ 0}", {1}},
        {"{0,}", {1}},
        {"{0,x}", {1}},
        {"{0:D{1}}", {1, 2}},
        {"{1}", {1}},
        {"File saved: {0}", {}},
        {"{99999999999999999999}", {1}},
        {"{0,99999999999}", {1}},
        {"{0:Q}", {1}},
        {"{0:D100}", {1}},
        {"{0:D2}", {1.5}},
        {"{0:X}", {2.5f}},
    };
    for (const auto& [format, args] : cases) {
        EXPECT_THROW(FormatComposite(format, args), FormatError) << format;
    }
}

TEST(CompositeFormat, ErrorsSayWhatIsWrong) {
    try {
        FormatComposite("Loaded {0} of {1}", LogArguments{3});
        FAIL() << "no error";
    } catch (const FormatError& error) {
        // The position is the zero-based offset of the placeholder's opening brace in the format
        // string: "Loaded {0} of " is 14 characters long.
        EXPECT_EQ(std::string(error.what()), "Bad format string \"Loaded {0} of {1}\" at position 14: "
                                             "placeholder 1 has no argument (1 given)");
    }
}

} // namespace
} // namespace zeroin
