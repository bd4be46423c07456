#include "ui/GameMenuUiController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "core/contracts/ANativeShareScriptable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"

namespace zeroin {

namespace {
// The platform's line separator.
constexpr const char* NewLine = "\n";
} // namespace

std::string GameMenuUiController::ShareText(std::int32_t hiScore, const std::string& modeName,
                                            const std::string& playStore, const std::string& appStore) {
    return platform::Strings::Format("I got {0} on {1}! Think you can beat my score?",
                                     {std::to_string(hiScore), platform::Strings::Translate(modeName)}) +
           NewLine + NewLine + "Play Store: " + playStore + NewLine + "App Store: " + appStore;
}

void GameMenuUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    if (clicksConnected) {
        return;
    }
    clicksConnected = true;
    howToPlayButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::Tutorial); });
    skinsButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::SkinsMenu); });
    settingsButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::MainMenu); });
    leaderboardsButton->OnClick.AddListener(
        [this] { Game->GameState.SetValue(GameStateType::Leaderboards); });
    shareButton->OnClick.AddListener([this] { ShareScore(); });
}

void GameMenuUiController::ShareScore() {
    const auto* mode = Game->GameMode.Value();
    NativeShare->ShareScreenshotWithText(ShareText(mode->HiScore, mode->Name(), playStoreLink, appStoreLink));
}

const platform::SceneFields<GameMenuUiController>& GameMenuUiController::Fields() {
    using C = GameMenuUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("howToPlayButton", &C::howToPlayButton),
        platform::Ref("skinsButton", &C::skinsButton),
        platform::Ref("settingsButton", &C::settingsButton),
        platform::Ref("leaderboardsButton", &C::leaderboardsButton),
        platform::Ref("shareButton", &C::shareButton),
        platform::Value("playStoreLink", &C::playStoreLink),
        platform::Value("appStoreLink", &C::appStoreLink),
    };
    return fields;
}

} // namespace zeroin
