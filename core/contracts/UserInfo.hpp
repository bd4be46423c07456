#pragma once

#include "platform/data/Json.hpp"

#include <string>

namespace zeroin {

// The signed-in or last signed-in account, stored whole under "UserInfoData".
struct UserInfo {
    // The e-mail address the player signs in with.
    std::string UserName = "LocalUser";
    std::string UserId = "LocalTest";
    // Never the password the player types: the backend fills in its guest password, a setting of its own.
    std::string Password;
    std::string DisplayName = "LocalPlayer";
    bool IsSignedInLastTime = false;
};
ZEROIN_JSON_RECORD(UserInfo, UserName, UserId, Password, DisplayName, IsSignedInLastTime)

} // namespace zeroin
