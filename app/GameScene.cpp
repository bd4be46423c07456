#include "app/GameScene.hpp"

#include "app/GameAssetTypes.hpp"
#include "app/HouseAdView.hpp"
#include "app/SceneComponents.hpp"
#include "app/ShareNoticeView.hpp"
#include "core/ADebugger.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "core/contracts/AAdsScriptable.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/ANativeShareScriptable.hpp"
#include "core/contracts/AUiScriptable.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"

namespace zeroin {

namespace {

using platform::AssetError;

template <typename T> T& RequireService(const SingletonConfig& config, const char* typeName) {
    const auto found = config.Singletons.find(std::type_index(typeid(T)));
    if (found == config.Singletons.end() || found->second == nullptr) {
        throw AssetError(config.Origin() + ": Singletons: no asset serves " + typeName);
    }
    auto* typed = dynamic_cast<T*>(found->second);
    if (typed == nullptr) {
        throw AssetError(config.Origin() + ": Singletons: " + typeName + ": the asset \"" +
                         found->second->Name() + "\" is of another type");
    }
    return *typed;
}

// The authored data the game cannot run without: a clear error naming the file, rather than a crash in
// the first frame.
void RequireRunnable(const platform::AssetDatabase& assets, const std::filesystem::path& dataFolder) {
    const auto configs = assets.LoadAll<SingletonConfig>();
    if (configs.empty()) {
        throw AssetError((dataFolder / "SingletonConfig.json").string() +
                         ": the registry configuration (an asset of type SingletonConfig) is missing");
    }
    const auto& config = *configs.front();
    RequireService<GameData>(config, "GameData");
    auto& settings = RequireService<SettingsData>(config, "SettingsData");
    RequireService<ABackendScriptable>(config, "ABackendScriptable");
    RequireService<AAdsScriptable>(config, "AAdsScriptable");
    RequireService<ANativeShareScriptable>(config, "ANativeShareScriptable");
    RequireService<AUiScriptable>(config, "AUiScriptable");
    RequireService<ADebugger>(config, "ADebugger");
    if (settings.GameModes.empty()) {
        throw AssetError(settings.Origin() + ": GameModes: at least one game mode is needed");
    }
    if (settings.GameSkins.empty()) {
        throw AssetError(settings.Origin() + ": GameSkins: at least one skin is needed");
    }
}

} // namespace

void LoadGameAssets(platform::AssetDatabase& assets, const std::filesystem::path& assetsFolder) {
    RegisterGameAssetTypes(assets);
    assets.LoadFolder(assetsFolder / "data");
    RequireRunnable(assets, assetsFolder / "data");
    // The system's language until the saved settings say otherwise.
    platform::Strings::Load(assetsFolder / "strings");
    platform::Strings::Select(platform::SystemLocale());
}

void LoadGameScreens(platform::Engine& engine, const std::filesystem::path& assetsFolder) {
    using platform::SceneFile;
    RegisterSceneComponents();
    engine.SetShare(std::make_unique<NoticedShare>(engine.GetApplication()));
    SceneFile::RegisterComponent("HouseAdView", [](platform::SceneObject& o, const SceneFile::Refs& refs) {
        o.AddComponent<HouseAdView>(HouseAdView::Parts{
            refs.Field<platform::UiElement>("element"), refs.Field<platform::Text>("title"),
            refs.Field<platform::Text>("text"), refs.Field<platform::Text>("countdown"),
            refs.Field<platform::Button>("close")});
    });
    SceneFile::RegisterComponent(
        "ShareNoticeView", [](platform::SceneObject& o, const SceneFile::Refs& refs) {
            o.AddComponent<ShareNoticeView>(refs.Field<platform::UiElement>("element"),
                                            refs.Field<platform::Text>("text"),
                                            refs.Field<platform::Button>("dismiss"));
        });
    platform::SceneFile::Load(engine, assetsFolder / "scenes" / "Game.json");
}

} // namespace zeroin
