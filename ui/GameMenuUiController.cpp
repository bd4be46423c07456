#include "ui/GameMenuUiController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "core/contracts/ANativeShareScriptable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "ui/DailyChallengeUiController.hpp"

namespace zeroin {

namespace {
// The platform's line separator.
constexpr const char* NewLine = "\n";

std::string StoreLines(const std::string& playStore, const std::string& appStore) {
    return std::string(NewLine) + NewLine + "Play Store: " + playStore + NewLine + "App Store: " + appStore;
}
} // namespace

std::string GameMenuUiController::ShareText(std::int32_t hiScore, const std::string& modeName,
                                            const std::string& playStore, const std::string& appStore) {
    // Without a best yet there is nothing to boast of: the first line invites instead.
    const std::string first =
        hiScore > 0
            ? platform::Strings::Format("I got {0} on {1}! Think you can beat my score?",
                                        {std::to_string(hiScore), platform::Strings::Translate(modeName)})
            : platform::Strings::Format("Play {0} with me! Tap the tiles down to exactly zero.",
                                        {platform::Strings::Translate(modeName)});
    return first + StoreLines(playStore, appStore);
}

std::string GameMenuUiController::DailyShareText(const std::string& date, std::int64_t score,
                                                 const std::string& playStore, const std::string& appStore) {
    return platform::Strings::Format("Zero In daily {0}: {1}", {date, std::to_string(score)}) +
           StoreLines(playStore, appStore);
}

void GameMenuUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    // Listeners stay connected between enables, so adding them again would run each click twice.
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
    // The links are the deployment's, beside the service address.
    const auto links = Backend->GameLinks();
    if (DailyChallengeUiController::IsDaily(mode)) {
        // The day's score as the service took it; before any reply, the best on the device today.
        // FIXME: the mode's best on the device spans days; the service's standing is the day's own.
        const auto& standing = Backend->LastDailyStanding();
        const bool replied = !standing.date.empty();
        NativeShare->ShareScreenshotWithText(
            DailyShareText(replied ? standing.date : DailyChallengeUiController::TodayUtc(),
                           replied ? standing.score : mode->HiScore, links.playStore, links.appStore));
        return;
    }
    NativeShare->ShareScreenshotWithText(
        ShareText(mode->HiScore, mode->Name(), links.playStore, links.appStore));
}

const platform::SceneFields<GameMenuUiController>& GameMenuUiController::Fields() {
    using C = GameMenuUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("howToPlayButton", &C::howToPlayButton),
        platform::Ref("skinsButton", &C::skinsButton),
        platform::Ref("settingsButton", &C::settingsButton),
        platform::Ref("leaderboardsButton", &C::leaderboardsButton),
        platform::Ref("shareButton", &C::shareButton),
    };
    return fields;
}

} // namespace zeroin
