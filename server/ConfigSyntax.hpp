#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zeroin::server {

// Why a settings file is not JSON, with the line and column where reading stopped, in words.
std::string JsonErrorText(const std::string& text, const nlohmann::json::parse_error& error);

} // namespace zeroin::server
