#pragma once

#include "platform/engine/AssetDatabase.hpp"

namespace zeroin {

// Makes every asset type of the game known to the database, and every service type to the registry's
// configuration, under the names that authored data uses.
void RegisterGameAssetTypes(platform::AssetDatabase& database);

} // namespace zeroin
