#pragma once

#include "server/GameService.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zeroin::server {

// The shapes of the service's JSON answers.
Response Json(int status, const nlohmann::json& body);
Response Error(int status, std::string_view code, const std::string& message,
               const nlohmann::json& extra = nlohmann::json::object());
// A failed sign-in or registration also names the player id member, which is null: the client logs it.
Response AccountError(int status, std::string_view code, const std::string& message,
                      const nlohmann::json& extra);
Response NotSignedIn();

} // namespace zeroin::server
