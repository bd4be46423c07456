#include "server/ConfigSyntax.hpp"

#include "server/Config.hpp"

#include <algorithm>

namespace zeroin::server {

// The parser's own message numbers the error and counts bytes.
std::string JsonErrorText(const std::string& text, const nlohmann::json::parse_error& error) {
    // The parser's byte is the 1-based offset of the last character it read.
    const auto stop = std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, text.size());
    const auto before = std::string_view(text).substr(0, stop);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const auto lineStart = before.rfind('\n');
    const auto column = stop - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    std::string what = error.what();
    const auto detail = what.find("syntax error");
    // What the parser last read is shown raw (control characters and all): left out.
    const auto lastRead = what.find("; last read");
    const auto expected = what.find("; expected", lastRead == std::string::npos ? 0 : lastRead);
    if (lastRead != std::string::npos) {
        what.erase(lastRead, expected == std::string::npos ? std::string::npos : expected - lastRead);
    }
    what = detail == std::string::npos ? "" : " (" + what.substr(detail) + ")";
    std::string hint;
    if (text.compare(stop, 2, "//") == 0 || text.compare(stop, 2, "/*") == 0) {
        hint = "; JSON has no comments";
    } else if (stop >= text.size()) {
        hint = "; the text ends too early";
    }
    return "the configuration is not valid JSON: line " + std::to_string(line) + ", column " +
           std::to_string(column) + hint + what;
}

std::vector<std::string> SplitInlineValues(const std::vector<std::string>& args,
                                           const std::function<bool(const std::string&)>& takesValue) {
    std::vector<std::string> split;
    split.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        const auto equals = arg.find('=');
        if (arg.starts_with("--") && equals != std::string::npos && takesValue(arg.substr(0, equals))) {
            split.push_back(arg.substr(0, equals));
            split.push_back(arg.substr(equals + 1));
            continue;
        }
        split.push_back(arg);
        // A value is taken whole, even one that starts with "--" or holds an "=".
        if (takesValue(arg) && i + 1 < args.size()) {
            split.push_back(args[++i]);
        }
    }
    return split;
}

} // namespace zeroin::server
