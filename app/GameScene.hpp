#pragma once

#include "app/GameStartup.hpp"

#include <filesystem>

namespace zeroin::platform {
class Engine;
} // namespace zeroin::platform

namespace zeroin {

// The second step of setting the game up on an engine, shared by the front end and the tests so that both
// run the game as shipped: once the assets of LoadGameAssets are enabled, the screens of the layout file.
void LoadGameScreens(platform::Engine& engine, const std::filesystem::path& assetsFolder);

} // namespace zeroin
