#include "server/BodyFields.hpp"

namespace zeroin::server {

using nlohmann::json;

const std::string& StringField(const json& body, const char* name) {
    auto found = body.find(name);
    if (found == body.end() || !found->is_string()) {
        throw FieldError{name, "a string"};
    }
    return found->get_ref<const std::string&>();
}

std::int64_t IntegerField(const json& body, const char* name) {
    auto found = body.find(name);
    if (found == body.end()) {
        throw FieldError{name, "a whole number"};
    }
    if (found->is_number_integer() && !found->is_number_unsigned()) {
        return found->get<std::int64_t>();
    }
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(found->get<std::uint64_t>());
    }
    throw FieldError{name, "a whole number from -2^63 to 2^63-1"};
}

bool HasNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

} // namespace zeroin::server
