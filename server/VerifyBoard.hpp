#pragma once

#include "rules/Replay.hpp"
#include "server/Storage.hpp"

namespace zeroin::server {

// The exit status of verify-board when it found kept plays that no longer replay and kept them.
inline constexpr int VerifyBoardFoundFaults = 3;

// Replays every kept best of every board and period again, prints a JSON line for each one that no
// longer replays (or whose row holds another score than its play reaches) and, with remove, removes
// those rows. The exit status: 0 when every play replays or the others were removed.
int VerifyBoard(Storage& storage, const rules::ReplayLimits& limits, bool remove);

} // namespace zeroin::server
