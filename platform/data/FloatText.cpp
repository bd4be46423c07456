/*
 * Converts floating-point values to text and back through one of two implementations, picked at
 * compile time by the alias "chosen". The public functions at the end only forward to it. The
 * printf-based one is compiled in either case and finds the shortest text by trial; the other
 * leaves that search to to_chars.
 */
#include "platform/data/FloatText.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// The library's headers define the feature macro tested here, so the test has to come after the
// includes.
#define ZEROIN_HAS_FLOAT_TO_CHARS 1
#endif

namespace zeroin::platform {

namespace printed {
namespace {
std::string Print(const char* format, int precision, double value) {
    // The first call only measures. The second gets one byte more than the text, for the
    // terminator, which lands on the string's own closing '\0'.
    const int size = std::snprintf(nullptr, 0, format, precision, value);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, precision, value);
    return text;
}

template <class T> T ReadBack(const std::string& text) {
    if constexpr (std::is_same_v<T, float>) {
        // Parsed directly as float: going through double would round twice and could miss the
        // original value.
        return std::strtof(text.c_str(), nullptr);
    } else {
        return std::strtod(text.c_str(), nullptr);
    }
}

template <class T> std::string Shortest(T value) {
    const int mostDigits = std::numeric_limits<T>::max_digits10 - 1;
    // The precision counts digits after the point, one less than the significant digits. 0.1F
    // already matches at 0 with "1e-01"; a double needs at most 16. NaN equals nothing, so it runs
    // through the loop to the final Print.
    for (int digits = 0; digits < mostDigits; ++digits) {
        std::string text = Print("%.*e", digits, static_cast<double>(value));
        if (ReadBack<T>(text) == value) {
            return text;
        }
    }
    return Print("%.*e", mostDigits, static_cast<double>(value));
}
} // namespace

std::string ShortestScientific(double value) {
    return Shortest(value);
}

std::string ShortestScientific(float value) {
    return Shortest(value);
}

std::string FixedDigits(double value, int precision) {
    return Print("%.*f", precision, value);
}

double WidenShortest(float value) {
    return std::strtod(Shortest(value).c_str(), nullptr);
}
} // namespace printed

#ifdef ZEROIN_HAS_FLOAT_TO_CHARS
namespace tochars {
namespace {
template <class T> std::string Shortest(T value) {
    // Ample: the longest double, such as "-1.7976931348623157e+308", takes 24 characters.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    return {text, written.ptr};
}

std::string FixedDigits(double value, int precision) {
    // Room for the largest double's integer digits, the sign, the point and the fraction.
    std::string text(static_cast<std::size_t>(std::numeric_limits<double>::max_exponent10 + precision + 4),
                     '\0');
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, precision);
    text.resize(static_cast<std::size_t>(written.ptr - text.data()));
    return text;
}

double WidenShortest(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double wide = 0.0;
    std::from_chars(text, written.ptr, wide);
    return wide;
}
} // namespace
} // namespace tochars
namespace chosen = tochars;
#else
namespace chosen = printed;
#endif

std::string ShortestScientific(double value) {
    return chosen::Shortest(value);
}

std::string ShortestScientific(float value) {
    return chosen::Shortest(value);
}

std::string FixedDigits(double value, int precision) {
    return chosen::FixedDigits(value, precision);
}

double WidenShortest(float value) {
    return chosen::WidenShortest(value);
}

} // namespace zeroin::platform
