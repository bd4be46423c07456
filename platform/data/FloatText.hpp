#pragma once

#include <string>

namespace zeroin::platform {

// Floating-point numbers as text, independent of the locale. The standard library's to_chars does this
// where it has the floating-point overloads; where it lacks them (libc++ 13, the web build's), the C
// library's exact printf and strtod stand in with the same results.

// The fewest significant digits that read back as the same value, as "d.ddde+XX".
std::string ShortestScientific(double value);
std::string ShortestScientific(float value);

// The value rounded to the given number of fraction digits, the exact binary value's ties to even.
std::string FixedDigits(double value, int precision);

// The double nearest to the shortest decimal text of the float: 0.1F widens to 0.1, not 0.100000001.
double WidenShortest(float value);

// The printf-based stand-ins, built everywhere so that the tests hold them to to_chars's results.
namespace printed {
std::string ShortestScientific(double value);
std::string ShortestScientific(float value);
std::string FixedDigits(double value, int precision);
double WidenShortest(float value);
} // namespace printed

} // namespace zeroin::platform
