/*
 * Turns the raw bytes of a request body into a JSON object, or into an error with an HTTP status,
 * a code and a message. The text is read twice: LimitScanner first checks syntax, nesting and
 * string lengths without building a value, and only a body that passes is parsed into one. The
 * cheap checks on size and NUL bytes come before both.
 */
#include "server/BodyParser.hpp"

#include "protocol/ErrorCodes.hpp"

namespace zeroin::server {

namespace {

using nlohmann::json;

// Receives the parser's events one by one; returning false from a callback stops the parse at that
// point.
class LimitScanner : public nlohmann::json_sax<json> {
public:
    explicit LimitScanner(const Limits& limits) : limits(limits) {}

    // Holds a meaningful value only once failed is true.
    BodyError error;
    bool failed = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t& value) override { return CheckString(value); }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t& value) override { return CheckString(value); }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // A limit error recorded earlier is kept rather than replaced by a syntax error.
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

    // Held by reference, so the limits must outlive the scanner.
    const Limits& limits;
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
    LimitScanner scanner(limits);
    // The last argument makes the parse strict: anything but whitespace after the first JSON value
    // is an error.
    const bool scanned = json::sax_parse(body, &scanner, json::input_format_t::json, true);
    if (!scanned || scanner.failed) {
        out.error = scanner.failed ? scanner.error
                                   : BodyError{400, protocol::error::NotJson, "the body is not valid JSON"};
        return out;
    }
    // With exceptions turned off, a failed parse gives a discarded value, which has to be tested
    // before use.
    out.value = json::parse(body, nullptr, false);
    if (out.value.is_discarded()) {
        out.error = {400, protocol::error::NotJson, "the body is not valid JSON"};
        return out;
    }
    // Arrays and plain values are valid JSON and get this far, so [1] is answered with NotAnObject
    // but the unclosed [1 with NotJson.
    if (!out.value.is_object()) {
        out.error = {400, protocol::error::NotAnObject, "the body must be a JSON object"};
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace zeroin::server
