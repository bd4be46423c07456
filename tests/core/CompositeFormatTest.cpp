#include "core/CompositeFormat.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin {
namespace {

enum class Level : std::int32_t { Log = 0, Warning = 1, Error = 2 };

struct Case {
    std::string format;
    LogArguments args;
    std::string expected;
};

void ExpectFormats(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(FormatComposite(c.format, c.args), c.expected) << c.format;
    }
}

TEST(CompositeFormat, PlaceholdersBracesAndAlignment) {
    const std::string path = "/home/player/.local/share/zeroin/GameData.json";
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
        {"{0:0.00}", {1.5}},
        {"{0:D2}", {1.5}},
        {"{0:X}", {2.5f}},
        {"{0:G3}", {1}},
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
        EXPECT_EQ(std::string(error.what()), "Bad format string \"Loaded {0} of {1}\" at position 14: "
                                             "placeholder 1 has no argument (1 given)");
    }
}

} // namespace
} // namespace zeroin
