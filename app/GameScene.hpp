#pragma once

#include <filesystem>

namespace zeroin::platform {
class AssetDatabase;
class Engine;
} // namespace zeroin::platform

namespace zeroin {

// Sets the game up on an engine in two steps, shared by the front end and the tests so that both run the
// game as shipped: the authored assets (constructed and given their values, not yet enabled), then,
// once they are enabled, the screens of the layout file. Authored data the game cannot run without (the
// registry configuration, the modes, the skins, the string tables) throws an AssetError naming its file.
void LoadGameAssets(platform::AssetDatabase& assets, const std::filesystem::path& assetsFolder);
void LoadGameScreens(platform::Engine& engine, const std::filesystem::path& assetsFolder);

} // namespace zeroin
