/*
 * Compares two ways of turning floating-point numbers into text: the functions in the printed
 * namespace and their namesakes outside it. The table tests demand equal results from both for
 * awkward values, in shortest scientific form and with fixed digits. Agreement alone would not
 * reveal an error that both share, so the last two tests check the printed versions against text
 * written out by hand.
 */
#include "platform/data/FloatText.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace zeroin::platform {
namespace {

// The printf-based stand-ins must give to_chars's text exactly, or a save or a log line would read
// differently in the browser.
struct DoubleCase {
    const char* name;
    double value;
};

class FloatTextDoubles : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(FloatTextDoubles, PrintedMatchesToChars) {
    const double value = GetParam().value;
    EXPECT_EQ(printed::ShortestScientific(value), ShortestScientific(value));
    // The precisions run from none, where the whole number itself is rounded, to 17 places, where
    // digits of the stored binary value that a shortest form leaves out become visible.
    for (const int precision : {0, 1, 2, 3, 6, 17}) {
        EXPECT_EQ(printed::FixedDigits(value, precision), FixedDigits(value, precision)) << precision;
    }
}

// The values sit at the edges: a zero whose sign must be kept, ties such as 2.5 and 0.125, the
// largest double and the smallest one above zero. 9007199254740993 is 2^53 + 1, which a double
// cannot hold, so the value tested is really 9007199254740992.
INSTANTIATE_TEST_SUITE_P(Values, FloatTextDoubles,
                         ::testing::Values(DoubleCase{"Zero", 0.0}, DoubleCase{"NegativeZero", -0.0},
                                           DoubleCase{"Tenth", 0.1}, DoubleCase{"Third", 1.0 / 3.0},
                                           DoubleCase{"HalfwayToEven", 2.5}, DoubleCase{"Eighth", 0.125},
                                           DoubleCase{"NegativeFraction", -1234.5678},
                                           DoubleCase{"Large", 1e300}, DoubleCase{"Tiny", 5e-324},
                                           DoubleCase{"Max", std::numeric_limits<double>::max()},
                                           DoubleCase{"TwoPow53", 9007199254740993.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FloatCase {
    const char* name;
    float value;
};

class FloatTextFloats : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatTextFloats, PrintedMatchesToChars) {
    const float value = GetParam().value;
    EXPECT_EQ(printed::ShortestScientific(value), ShortestScientific(value));
    EXPECT_EQ(printed::WidenShortest(value), WidenShortest(value));
}

// 1e-45F becomes the smallest float above zero, and 3.4e38F lies just under the largest.
INSTANTIATE_TEST_SUITE_P(Values, FloatTextFloats,
                         ::testing::Values(FloatCase{"Tenth", 0.1F}, FloatCase{"Third", 1.0F / 3.0F},
                                           FloatCase{"Whole", 60.0F}, FloatCase{"Negative", -0.45F},
                                           FloatCase{"Large", 3.4e38F}, FloatCase{"Small", 1e-45F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FloatText, ShortestIsTheFewestDigitsThatReadBack) {
    EXPECT_EQ(printed::ShortestScientific(0.1), "1e-01");
    EXPECT_EQ(printed::ShortestScientific(0.1F), "1e-01");
    EXPECT_EQ(printed::ShortestScientific(1.0 / 3.0), "3.333333333333333e-01");
    // Widening goes by way of the shortest text: 0.1F reads "1e-01", which as a double is 0.1. A
    // plain cast keeps the float's rounding error and gives about 0.10000000149, so the two must
    // differ.
    EXPECT_DOUBLE_EQ(printed::WidenShortest(0.1F), 0.1);
    EXPECT_NE(printed::WidenShortest(0.1F), static_cast<double>(0.1F));
}

TEST(FloatText, FixedRoundsTheExactBinaryValue) {
    // 0.125 is exact and ties to even; 2.675 is really 2.67499999..., so it rounds down.
    EXPECT_EQ(printed::FixedDigits(0.125, 2), "0.12");
    EXPECT_EQ(printed::FixedDigits(2.675, 2), "2.67");
    // A tie between 0 and -1 goes to the even 0, and the minus sign stays.
    EXPECT_EQ(printed::FixedDigits(-0.5, 0), "-0");
}

} // namespace
} // namespace zeroin::platform
