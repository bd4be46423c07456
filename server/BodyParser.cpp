#include "server/BodyParser.hpp"

#include "protocol/ErrorCodes.hpp"

namespace zeroin::server {

namespace {

using nlohmann::json;

// Builds the document while it checks the limits, in the one pass over the text: a limit is checked
// before the value that breaks it is added, and the reading stops there.
class LimitScanner : public nlohmann::json_sax<json> {
public:
    LimitScanner(const Limits& limits, json& document) : limits(limits), dom(document, false) {}

    // Holds a meaningful value only once failed is true.
    BodyError error;
    bool failed = false;

    bool null() override { return dom.null(); }
    bool boolean(bool value) override { return dom.boolean(value); }
    bool number_integer(number_integer_t value) override { return dom.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return dom.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override {
        return dom.number_float(value, text);
    }
    bool string(string_t& value) override { return CheckString(value) && dom.string(value); }
    bool binary(binary_t& value) override { return dom.binary(value); }
    bool start_object(std::size_t size) override { return Enter() && dom.start_object(size); }
    bool key(string_t& value) override { return CheckString(value) && dom.key(value); }
    bool end_object() override { return Leave() && dom.end_object(); }
    bool start_array(std::size_t size) override { return Enter() && dom.start_array(size); }
    bool end_array() override { return Leave() && dom.end_array(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        if (!failed) {
            Fail(400, protocol::error::NotJson,
                 "the body is not valid JSON (at byte " + std::to_string(position) + ")");
        }
        (void)e;
        return false;
    }

private:
    bool Fail(int status, std::string_view code, std::string message) {
        failed = true;
        error = BodyError{status, code, std::move(message)};
        return false;
    }
    bool Enter() {
        // The outermost object or array counts as level 1. With a limit of 2, [[1]] passes and
        // [[[1]]] fails at its third bracket.
        if (++depth > limits.maxJsonDepth) {
            return Fail(400, protocol::error::TooDeep,
                        "the body nests deeper than " + std::to_string(limits.maxJsonDepth));
        }
        return true;
    }
    bool Leave() {
        --depth;
        return true;
    }
    bool CheckString(const std::string& value) {
        if (value.size() > limits.maxStringBytes) {
            return Fail(400, protocol::error::StringTooLong,
                        "a string is longer than " + std::to_string(limits.maxStringBytes) + " bytes");
        }
        return true;
    }

    const Limits& limits;
    nlohmann::detail::json_sax_dom_parser<json> dom;
    std::size_t depth = 0;
};

} // namespace

ParsedBody ParseBody(std::string_view body, const Limits& limits) {
    ParsedBody out;
    if (body.size() > limits.maxBodyBytes) {
        out.error = {413, protocol::error::BodyTooLarge,
                     "the body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes"};
        return out;
    }
    // The JSON reader takes a NUL byte for the end of its input, so a body "{...}\0more" would pass as
    // "{...}". A raw NUL is never valid JSON: refuse it before reading.
    if (const auto nul = body.find('\0'); nul != std::string_view::npos) {
        out.error = {400, protocol::error::NotJson,
                     "the body is not valid JSON (NUL byte at " + std::to_string(nul) + ")"};
        return out;
    }
    LimitScanner scanner(limits, out.value);
    const bool scanned = json::sax_parse(body, &scanner, json::input_format_t::json, true);
    if (!scanned || scanner.failed) {
        out.error = scanner.failed ? scanner.error
                                   : BodyError{400, protocol::error::NotJson, "the body is not valid JSON"};
        out.value = json();
        return out;
    }
    if (!out.value.is_object()) {
        out.error = {400, protocol::error::NotAnObject, "the body must be a JSON object"};
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace zeroin::server
