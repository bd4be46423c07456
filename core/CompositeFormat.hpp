#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zeroin {

// A format string whose braces do not form valid placeholders, or a placeholder with no argument.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument of a log message, of whatever type the caller had at hand.
class LogArgument {
public:
    // A template, so that a stray pointer does not quietly become a bool.
    template <std::same_as<bool> B> LogArgument(B value) : value(value) {}

    // char is text; signed and unsigned char are small integers.
    LogArgument(char value) : value(std::string(1, value)) {}

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) LogArgument(T value)
        : value(ToInteger(value)), bytes(sizeof(T)) {}

    template <class E>
    requires std::is_enum_v<E> LogArgument(E value)
        : LogArgument(static_cast<std::underlying_type_t<E>>(value)) {}

    LogArgument(float value) : value(value) {}
    LogArgument(double value) : value(value) {}

    LogArgument(const char* value) : value(std::string(value != nullptr ? value : "")) {}
    LogArgument(std::string value) : value(std::move(value)) {}
    LogArgument(std::string_view value) : value(std::string(value)) {}

    // The text of this argument for a placeholder's format ("" for the default).
    std::string Render(std::string_view format) const;

private:
    using Value = std::variant<bool, std::int64_t, std::uint64_t, float, double, std::string>;

    template <std::integral T> static Value ToInteger(T value) {
        if constexpr (std::is_signed_v<T>) {
            return static_cast<std::int64_t>(value);
        } else {
            return static_cast<std::uint64_t>(value);
        }
    }

    Value value;
    // Hexadecimal shows a negative number in the two's complement of its own width.
    std::uint8_t bytes = 8;
};

using LogArguments = std::vector<LogArgument>;

// Composite formatting: "{index[,alignment][:format]}" is replaced by that argument's text, "{{" and "}}"
// are literal braces, all else is copied. Formats: D[n], N[n], F[n], X[n] (and x), E[n], G[n], R, and custom
// masks such as "#,##0.00" (see ExactDecimal::Custom); C, P, B, sections and exponents in masks are refused
// with the specifier named. Strings and bools ignore the format. Throws FormatError and returns nothing
// partial.
std::string FormatComposite(std::string_view format, std::span<const LogArgument> args);

} // namespace zeroin
