#pragma once

#include "rules/Replay.hpp"

#include <string_view>

namespace zeroin::server {

// The error code a fault of the replay is refused with (protocol/ErrorCodes.hpp): what a client is
// answered, what the log and verify-board say.
std::string_view CodeOf(rules::ReplayFault fault);

} // namespace zeroin::server
