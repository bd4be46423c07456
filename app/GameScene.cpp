#include "app/GameScene.hpp"

#include "app/HouseAdView.hpp"
#include "app/ShareNoticeView.hpp"
#include "core/GameController.hpp"
#include "persistence/GameSerializationController.hpp"
#include "platform/engine/DesktopShare.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/SceneFile.hpp"
#include "skins/BackgroundUiGameSkinController.hpp"
#include "skins/GameMenuUiGameSkinController.hpp"
#include "skins/GameSettingsController.hpp"
#include "skins/GameSkinController.hpp"
#include "skins/MainMenuUiGameSkinController.hpp"
#include "skins/SkinsMenuUiController.hpp"
#include "ui/ChildObjectSpawner.hpp"
#include "ui/DailyChallengeUiController.hpp"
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
#include "ui/WatchPlayUiController.hpp"

namespace zeroin {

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
    RegisterSceneComponent<DailyChallengeUiController>("DailyChallengeUiController");
    RegisterSceneComponent<LanguageUiController>("LanguageUiController");
    RegisterSceneComponent<LeaderboardsUiController>("LeaderboardsUiController");
    RegisterSceneComponent<WatchPlayUiController>("WatchPlayUiController");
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
    engine.SetShare(std::make_unique<platform::DesktopShare>(engine.GetApplication()));
    platform::SceneFile::Load(engine, assetsFolder / "scenes" / "Game.json");
}

} // namespace zeroin
