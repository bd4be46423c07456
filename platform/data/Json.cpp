/*
 * Parses JSON text into a document, writes documents as text, words conversion errors and masks a
 * string member in raw text. Parse drives BoundedBuilder, which receives the parser's events in
 * text order and attaches each value to the innermost open container. MaskStringMember builds no
 * document: it scans the characters itself, with EndOfString and SpellsName, so the rest of the
 * text stays byte for byte as it was.
 */
#include "platform/data/Json.hpp"

#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zeroin::platform::json_detail {

namespace {

// The recursion writes the parents before the step itself. A dot goes only between members, so a
// path starts without one: "list[0].id".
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

// Builds the document from the parser's events. Unlike the library's own builder it bounds the nesting, and
// it finds a repeated member name through an index, so an object of n members takes n steps, not n*n.
class BoundedBuilder {
public:
    // Holds a reference to the caller's document and fills it in place, so the document must
    // outlive the builder.
    explicit BoundedBuilder(Json& root) : root(root) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool value) { return Put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return Put(Json(value)); }
    bool string(Json::string_t& value) { return Put(Json(std::move(value))); }
    bool binary(Json::binary_t& /*value*/) { throw JsonError("not valid JSON: binary data"); }

    bool start_object(std::size_t /*size*/) { return Open(Json::object()); }
    // Prepares the slot that the next value event fills through member. With {"a":1,"b":2,"a":3}
    // the second "a" finds position 0, and the result is a=3, b=2.
    bool key(Json::string_t& name) {
        auto& members = open.back().value->get_ref<Json::object_t&>();
        auto& positions = open.back().positions;
        // As the library does: a repeated name keeps its first place and takes the last value.
        if (const auto found = positions.find(name); found != positions.end()) {
            member = &(members.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
            *member = nullptr;
            return true;
        }
        // Must come before the append: the size is still the new entry's index, and name has not
        // been moved from yet. Positions are stored rather than pointers because a growing member
        // list may move its entries.
        positions.emplace(name, members.size());
        member = &members.emplace_back(std::move(name), nullptr).second;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t /*size*/) { return Open(Json::array()); }
    bool end_array() { return Close(); }

    // The parser also reports a number too large for a double here, such as 1e999, not just bad
    // syntax. Throwing ends the parse at once.
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& error) {
        throw JsonError(std::string("not valid JSON: ") + error.what());
    }

private:
    // One container still being filled. positions maps member names to their index in it and stays
    // empty for an array.
    struct Level {
        Json* value;
        std::unordered_map<std::string, std::size_t> positions;
    };

    // Puts the value where the parse stands and returns its address there: the root when nothing
    // is open, the end of an open array, or else the slot chosen by the last key. Open needs that
    // address to fill the container later.
    Json* Place(Json value) {
        if (open.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *open.back().value;
        if (parent.is_array()) {
            auto& items = parent.get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *member = std::move(value);
        return member;
    }
    bool Put(Json value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Json value) {
        // Checked before the value is placed. The size counts the containers around the new one,
        // so exactly MaxJsonDepth nested levels are accepted and the next one is refused.
        if (open.size() >= MaxJsonDepth) {
            throw JsonError("not valid JSON: nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
        }
        // The parent does not grow while this value is open, so the pointer into it stays valid.
        open.push_back(Level{Place(std::move(value)), {}});
        return true;
    }
    bool Close() {
        open.pop_back();
        return true;
    }

    Json& root;
    // The containers from the root down to the innermost, which is at the back.
    std::vector<Level> open;
    // Set by key and used by the very next value. A nested object may overwrite it, since the
    // outer object gets a new key before its next value.
    Json* member = nullptr;
};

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
    // The number itself helps to find the fault; for other values the type name keeps long or
    // private content out of the message.
    problem += found.is_number() ? found.dump() : found.type_name();
    Fail(path, problem);
}

void FailRange(const Path& path, const Json& found) {
    Fail(path, "number out of range: " + found.dump());
}

Json Parse(std::string_view text) {
    Json document;
    BoundedBuilder builder(document);
    try {
        // The builder's events return true or throw, so a fault in the text leaves this call as an
        // exception.
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
            throw JsonError("not valid JSON");
        }
    } catch (const Json::exception& error) {
        // Whatever else the library reports is a fault of the text too.
        throw JsonError(std::string("not valid JSON: ") + error.what());
    }
    return document;
}

std::string Dump(const Json& json, JsonStyle style) {
    try {
        // An indent of -1 gives the compact form on one line.
        return json.dump(style == JsonStyle::Indented ? 2 : -1);
    } catch (const Json::exception& error) {
        // A string that is not UTF-8 cannot be written as JSON text.
        throw JsonError(std::string("cannot write JSON: ") + error.what());
    }
}

} // namespace zeroin::platform::json_detail

namespace zeroin::platform {

namespace {

// The index of the quote that ends the string literal opening at start, or npos when the text ends first.
std::size_t EndOfString(const std::string& text, std::size_t start) {
    std::size_t end = start + 1;
    while (end < text.size() && text[end] != '"') {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. In "a\"b" the scan goes from index 2 to 4 and ends at 5.
        end += text[end] == '\\' ? 2 : 1;
    }
    // A backslash as the last character carries end one past the size, hence the comparison with <
    // instead of !=.
    return end < text.size() ? end : std::string::npos;
}

// Whether the string literal from the quote at start to the quote at end spells name once unescaped.
bool SpellsName(std::string_view text, std::size_t start, std::size_t end, std::string_view name) {
    // Counts the bytes of name matched so far. The final comparison with its size rejects a
    // literal that is only a prefix of name.
    std::size_t matched = 0;
    for (std::size_t i = start + 1; i < end; ++i) {
        unsigned code = static_cast<unsigned char>(text[i]);
        if (code == '\\') {
            // Stays before end, because EndOfString never stops on an escaped character.
            const char escape = text[++i];
            if (escape == 'u') {
                unsigned value = 0;
                const auto digits = text.substr(i + 1, 4);
                const auto [rest, error] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
                if (error != std::errc() || rest != digits.data() + 4) {
                    return false;
                }
                code = value;
                i += 4;
            } else {
                // Pairs of escape letter and meaning: letters at even indexes, meanings right
                // after them. "n" is found at 10 and yields the newline at 11; a hit at an odd
                // index is a raw control character, not an escape.
                constexpr std::string_view escapes = "\"\"\\\\//b\bf\fn\nr\rt\t";
                const auto found = escapes.find(escape);
                if (found == std::string_view::npos || found % 2 != 0) {
                    return false;
                }
                code = static_cast<unsigned char>(escapes[found + 1]);
            }
        }
        if (matched >= name.size() || code != static_cast<unsigned char>(name[matched])) {
            return false;
        }
        ++matched;
    }
    return matched == name.size();
}

} // namespace

std::string MaskStringMember(std::string text, std::string_view name) {
    // Brackets are counted only outside strings, as whole literals are skipped. Depth 1 is the
    // inside of the outermost container, so a member of the same name deeper down is left alone.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const std::size_t end = EndOfString(text, i);
            if (end == std::string::npos) {
                break;
            }
            const bool isMember = depth == 1 && SpellsName(text, i, end, name);
            // Moves past the literal whether or not it matches, so its content is never read as
            // structure.
            i = end;
            if (!isMember) {
                continue;
            }
            auto value = text.find_first_not_of(" \t\r\n", end + 1);
            // Without a colon the literal is a value or an array element that happens to equal
            // name.
            if (value == std::string::npos || text[value] != ':') {
                continue;
            }
            value = text.find_first_not_of(" \t\r\n", value + 1);
            // A value that is not a string stays as it is; the loop then walks through it and
            // keeps the depth right.
            if (value == std::string::npos || text[value] != '"') {
                continue;
            }
            const std::size_t valueEnd = EndOfString(text, value);
            if (valueEnd == std::string::npos) {
                break;
            }
            // The fixed length does not give away how long the value was.
            constexpr std::string_view mask = "\"********\"";
            text.replace(value, valueEnd + 1 - value, mask);
            // Continues from the mask's closing quote, as the text has changed length. In
            // {"k":"ab"} the value starts at 5, its 4 characters become 10, and i is set to 14.
            i = value + mask.size() - 1;
        }
    }
    return text;
}

} // namespace zeroin::platform
