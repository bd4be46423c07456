#pragma once

#include "core/CustomScriptableObject.hpp"

namespace zeroin {

// The game's gateway to the player account, the leaderboards and the storage of records.
class ABackendScriptable : public CustomScriptableObject {};

} // namespace zeroin
