#pragma once

#include <charconv>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeroin {

// A command line that cannot be followed; the message says what is wrong, for "<program>: <message>".
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KnownOption {
    std::string_view name;        // "--plays"
    std::string_view shortName{}; // "-h", or empty
    bool takesValue = false;
};

// The options given, by their long names; a flag's value is empty.
class ParsedOptions {
public:
    bool Has(std::string_view name) const { return values.contains(std::string(name)); }
    std::optional<std::string> Value(std::string_view name) const;
    // The option's value as a whole number when given. Throws CommandLineError for any other text.
    template <typename Number> std::optional<Number> WholeNumber(std::string_view name) const;

private:
    friend ParsedOptions ParseCommandLine(std::span<const KnownOption>, std::span<char* const>);
    std::map<std::string, std::string, std::less<>> values;
};

// Options only, each once: "--name value" and "--name=value" alike. Throws CommandLineError for an unknown
// option, a missing value, a value given to a flag, an option given twice and any other argument.
ParsedOptions ParseCommandLine(std::span<const KnownOption> known, std::span<char* const> arguments);

// A whole number of the type, all of the text; the message names the option.
template <typename Number> Number ParseWholeNumber(std::string_view text, std::string_view option) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw CommandLineError(std::string(option) + " needs a whole number, not \"" + std::string(text) +
                               "\"");
    }
    return value;
}

template <typename Number> std::optional<Number> ParsedOptions::WholeNumber(std::string_view name) const {
    const auto text = Value(name);
    if (!text) {
        return std::nullopt;
    }
    return ParseWholeNumber<Number>(*text, name);
}

} // namespace zeroin
