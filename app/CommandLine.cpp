#include "app/CommandLine.hpp"

#include <algorithm>

namespace zeroin {

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
    const auto found = values.find(name);
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

ParsedOptions ParseCommandLine(std::span<const KnownOption> known, std::span<char* const> arguments) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const auto equals = argument.find('=');
        const bool isLong = argument.starts_with("--");
        // Only a long option carries its value after "=": "-h=x" is no option at all.
        const auto written = isLong ? argument.substr(0, equals) : argument;
        const auto option = std::find_if(known.begin(), known.end(), [&](const KnownOption& candidate) {
            return written == candidate.name ||
                   (!candidate.shortName.empty() && written == candidate.shortName);
        });
        if (option == known.end()) {
            throw CommandLineError(argument.starts_with("-")
                                       ? "unknown option \"" + std::string(written) + "\""
                                       : "unknown argument \"" + std::string(argument) + "\"");
        }
        std::string value;
        if (isLong && equals != std::string_view::npos) {
            if (!option->takesValue) {
                throw CommandLineError(std::string(option->name) + " takes no value");
            }
            value = argument.substr(equals + 1);
        } else if (option->takesValue) {
            if (i + 1 >= arguments.size()) {
                throw CommandLineError("missing value after " + std::string(option->name));
            }
            value = arguments[++i];
        }
        if (!parsed.values.emplace(option->name, std::move(value)).second) {
            throw CommandLineError(std::string(option->name) + " is given more than once");
        }
    }
    return parsed;
}

} // namespace zeroin
