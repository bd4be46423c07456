#pragma once

#include <array>
#include <charconv>
#include <string>

namespace zeroin::server {

// A sample value as Prometheus reads it back: the shortest text that parses to the same double (a
// stream's default of 6 significant digits loses most of a long-running sum).
inline std::string MetricNumber(double value) {
    std::array<char, 32> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? std::string(text.data(), end) : std::string("NaN");
}

} // namespace zeroin::server
