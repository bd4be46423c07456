#include "app/GameScene.hpp"

#include "core/GameAssetTypes.hpp"
#include "platform/AssetDatabase.hpp"
#include "platform/ui/SceneFile.hpp"
#include "ui/SceneComponents.hpp"

namespace zeroin {

void LoadGameAssets(platform::AssetDatabase& assets, const std::filesystem::path& assetsFolder) {
    RegisterGameAssetTypes(assets);
    assets.LoadFolder(assetsFolder / "data");
}

void LoadGameScreens(platform::Engine& engine, const std::filesystem::path& assetsFolder) {
    RegisterSceneComponents();
    platform::SceneFile::Load(engine, assetsFolder / "scenes" / "Game.json");
}

} // namespace zeroin
