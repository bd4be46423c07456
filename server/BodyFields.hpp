#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace zeroin::server {

// Thrown by the field readers and answered as a 400 naming the field.
struct FieldError {
    std::string field;
    std::string expected;
};

const std::string& StringField(const nlohmann::json& body, const char* name);
std::int64_t IntegerField(const nlohmann::json& body, const char* name);
// A NUL would end the text in some databases and not in others, so no stored name or key holds one.
bool HasNul(const std::string& text);

} // namespace zeroin::server
