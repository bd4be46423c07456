/*
 * Reads JSON text into a document and writes it back, turning the library's parse and type errors
 * into JsonError. FailType and FailRange only word the problem; Fail puts the place in front and
 * throws, so none of the three returns.
 */
#include "platform/Json.hpp"

namespace zeroin::platform::json_detail {

namespace {

// Recurses to the root first, so the steps come out in reading order: member "modes", index 2,
// member "score" give "modes[2].score". The root has no parent and adds nothing.
void AppendPath(std::string& text, const Path& path) {
    if (path.parent == nullptr) {
        return;
    }
    AppendPath(text, *path.parent);
    if (path.isIndex) {
        text += '[';
        text += std::to_string(path.index);
        text += ']';
    } else {
        if (!text.empty()) {
            text += '.';
        }
        text += path.member;
    }
}

} // namespace

void Fail(const Path& path, std::string_view problem) {
    std::string message;
    AppendPath(message, path);
    if (message.empty()) {
        message = "(top level)";
    }
    message += ": ";
    message += problem;
    throw JsonError(message);
}

void FailType(const Path& path, std::string_view expected, const Json& found) {
    std::string problem = "expected ";
    problem += expected;
    problem += ", found ";
    // A number is shown by value, anything else by its type alone.
    problem += found.is_number() ? found.dump() : found.type_name();
    Fail(path, problem);
}

void FailRange(const Path& path, const Json& found) {
    Fail(path, "number out of range: " + found.dump());
}

Json Parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        throw JsonError(std::string("not valid JSON: ") + error.what());
    }
}

std::string Dump(const Json& json, JsonStyle style) {
    try {
        return json.dump(style == JsonStyle::Indented ? 2 : -1);
    } catch (const Json::type_error& error) {
        // A string that is not UTF-8 cannot be written as JSON text.
        throw JsonError(std::string("cannot write JSON: ") + error.what());
    }
}

} // namespace zeroin::platform::json_detail
