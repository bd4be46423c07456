#include "app/GameScene.hpp"

#include "app/GameAssetTypes.hpp"
#include "app/HouseAdView.hpp"
#include "app/ShareNoticeView.hpp"
#include "backend/ABackendScriptable.hpp"
#include "core/ADebugger.hpp"
#include "core/GameController.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "persistence/GameSerializationController.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/SystemLocale.hpp"
#include "services/AAdsScriptable.hpp"
#include "services/ANativeShareScriptable.hpp"
#include "skins/BackgroundUiGameSkinController.hpp"
#include "skins/GameMenuUiGameSkinController.hpp"
#include "skins/GameSettingsController.hpp"
#include "skins/GameSkinController.hpp"
#include "skins/MainMenuUiGameSkinController.hpp"
#include "skins/SkinsMenuUiController.hpp"
#include "ui/AUiScriptable.hpp"
#include "ui/ChildObjectSpawner.hpp"
#include "ui/GameMenuUiController.hpp"
#include "ui/GameUiController.hpp"
#include "ui/LanguageUiController.hpp"
#include "ui/LeaderboardsUiController.hpp"
#include "ui/MainMenuUiController.hpp"
#include "ui/OpenHyperlinks.hpp"
#include "ui/PlayAreaUiController.hpp"
#include "ui/PlayFeedbackUiController.hpp"
#include "ui/ResultsSummaryUiController.hpp"
#include "ui/ResultsUiController.hpp"
#include "ui/ServiceDownUiController.hpp"
#include "ui/ShareCardUiController.hpp"
#include "ui/SplashScreenUiController.hpp"
#include "ui/TutorialUiController.hpp"
#include "ui/UiRepositioner.hpp"
#include "ui/UiToggler.hpp"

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
    platform::Strings::Select(platform::SystemLocales());
}

void LoadGameScreens(platform::Engine& engine, const std::filesystem::path& assetsFolder) {
    // Each component under the name the layout calls it by; its fields are declared beside its class.
    using platform::RegisterSceneComponent;
    RegisterSceneComponent<GameController>("GameController");
    RegisterSceneComponent<GameSerializationController>("GameSerializationController");
    RegisterSceneComponent<GameSkinController>("GameSkinController");
    RegisterSceneComponent<GameSettingsController>("GameSettingsController");
    RegisterSceneComponent<BackgroundUiGameSkinController>("BackgroundUiGameSkinController");
    RegisterSceneComponent<GameMenuUiGameSkinController>("GameMenuUiGameSkinController");
    RegisterSceneComponent<MainMenuUiGameSkinController>("MainMenuUiGameSkinController");
    RegisterSceneComponent<SkinsMenuUiController>("SkinsMenuUiController");
    RegisterSceneComponent<ChildObjectSpawner>("ChildObjectSpawner");
    RegisterSceneComponent<GameMenuUiController>("GameMenuUiController");
    RegisterSceneComponent<GameUiController>("GameUiController");
    RegisterSceneComponent<LanguageUiController>("LanguageUiController");
    RegisterSceneComponent<LeaderboardsUiController>("LeaderboardsUiController");
    RegisterSceneComponent<MainMenuUiController>("MainMenuUiController");
    RegisterSceneComponent<OpenHyperlinks>("OpenHyperlinks");
    RegisterSceneComponent<PlayAreaUiController>("PlayAreaUiController");
    RegisterSceneComponent<PlayFeedbackUiController>("PlayFeedbackUiController");
    RegisterSceneComponent<ResultsSummaryUiController>("ResultsSummaryUiController");
    RegisterSceneComponent<ResultsUiController>("ResultsUiController");
    RegisterSceneComponent<ServiceDownUiController>("ServiceDownUiController");
    RegisterSceneComponent<ShareCardUiController>("ShareCardUiController");
    RegisterSceneComponent<SplashScreenUiController>("SplashScreenUiController");
    RegisterSceneComponent<TutorialUiController>("TutorialUiController");
    RegisterSceneComponent<UiRepositioner>("UiRepositioner");
    RegisterSceneComponent<UiToggler>("UiToggler");
    RegisterSceneComponent<HouseAdView>("HouseAdView");
    RegisterSceneComponent<ShareNoticeView>("ShareNoticeView");
    engine.SetShare(std::make_unique<NoticedShare>(engine.GetApplication()));
    platform::SceneFile::Load(engine, assetsFolder / "scenes" / "Game.json");
}

} // namespace zeroin
