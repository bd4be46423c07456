#include "ui/LeaderboardsUiController.hpp"

#include "core/ADebugger.hpp"
#include "core/GameData.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"
#include "ui/DailyChallengeUiController.hpp"
#include "ui/WatchPlayUiController.hpp"

namespace zeroin {

namespace {
using StateHandler = Handler<GameStateType>;

constexpr const char* TabPeriods[] = {"all", "week", "day"};
// The board when no Daily mode is loaded to name it.
constexpr const char* DailyBoardCode = "LEADERBOARD_DAILY";
const platform::Color ShownTabColor{0.11F, 0.48F, 0.44F, 1.0F};
const platform::Color OtherTabColor{1.0F, 1.0F, 1.0F, 0.09F};
} // namespace

void LeaderboardsUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        StateHandler::Of<&LeaderboardsUiController::OnGameStateSet>(this)));
    if (!backConnected) {
        backConnected = true;
        backToGameButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::GameMenu); });
        for (std::size_t i = 0; i < boardTabs.size(); ++i) {
            boardTabs[i].TabButton->OnClick.AddListener([this, i] {
                shownTab = i;
                ShowBoard();
            });
        }
    }
}

void LeaderboardsUiController::OnDisable() {
    subscriptions.Clear();
}

// Each panel is compared with the one asked for, so showing one also hides the other three.
void LeaderboardsUiController::DisplayPanel(PanelToDisplay panel) {
    requiresSignInPanel->SetActive(panel == PanelToDisplay::RequiresSignIn);
    requiresInternetPanel->SetActive(panel == PanelToDisplay::RequiresInternet);
    loadingPanel->SetActive(panel == PanelToDisplay::Loading);
    entriesPanel->SetActive(panel == PanelToDisplay::PlayerEntries);
}

void LeaderboardsUiController::OnGameStateSet(GameStateType state) {
    if (state == GameStateType::Leaderboards) {
        ShowBoard();
    }
}

void LeaderboardsUiController::ShowBoard() {
    const auto* mode = Game->GameMode.Value();
    // The daily challenge's board has only its days.
    const bool daily = shownTab == DailyTab || DailyChallengeUiController::IsDaily(mode);
    const auto* dailyMode = DailyChallengeUiController::DailyMode();
    const std::string code = !daily      ? mode->LeaderboardCode
                             : dailyMode ? dailyMode->LeaderboardCode
                                         : DailyBoardCode;
    const std::string period = daily ? "day" : TabPeriods[shownTab];
    const std::string name = daily ? std::string(DailyChallengeUiController::DailyModeName) : mode->Name();
    leaderboardsModeText->SetText(
        platform::Strings::Format("Global: {0}", {platform::Strings::Translate(name)}));
    for (std::size_t i = 0; i < boardTabs.size(); ++i) {
        boardTabs[i].TabImage->SetColor(i == shownTab ? ShownTabColor : OtherTabColor);
    }
    const bool available = Backend->IsAvailable();
    const bool authenticated = Backend->IsAuthenticated();
    if (available && authenticated) {
        loadEntriesAction->Stop();
        loadEntriesAction->AddAction(LoadEntries(code, period));
        loadEntriesAction->Start();
    } else if (available) {
        DisplayPanel(PanelToDisplay::RequiresSignIn);
    } else {
        // Without the service, signed in or not, the screen says so rather than stay empty.
        DisplayPanel(PanelToDisplay::RequiresInternet);
    }
}

void LeaderboardsUiController::Fill(const LeaderboardEntryText& row, const LeaderboardEntry& entry) {
    row.EntryTextObject->SetActive(true);
    row.RankText->SetText(std::to_string(entry.Rank));
    row.NameText->SetVerbatimText(entry.DisplayName);
    row.ScoreText->SetText(std::to_string(entry.Score));
    row.RowButton->OnClick.RemoveAllListeners();
    if (!entry.UserId.empty()) {
        row.RowButton->OnClick.AddListener(
            [this, entry] { watchPlay->Watch(shownCode, entry.UserId, shownPeriod, entry.DisplayName); });
    }
}

platform::Routine LeaderboardsUiController::LoadEntries(std::string leaderboardShortCode,
                                                        std::string period) {
    DisplayPanel(PanelToDisplay::Loading);
    shownCode = leaderboardShortCode;
    shownPeriod = period;
    isLoadedTopEntries = false;
    isLoadedPlayerEntry = false;
    isLoadFailed = false;
    Backend->GetTopLeaderboardEntries(
        leaderboardShortCode, 20, period,
        [this, leaderboardShortCode](const ABackendScriptable::TopEntries& entries) {
            Debugger->Log(DebuggerType::Log, "Success top leaderboard load LeaderboardsUiController", {});
            std::size_t r = 0;
            if (const auto found = entries.find(leaderboardShortCode); found != entries.end()) {
                for (const auto& entry : found->second) {
                    if (r >= topLeaderboardEntryTexts.size()) {
                        break;
                    }
                    Fill(topLeaderboardEntryTexts[r++], entry);
                }
            }
            for (; r < topLeaderboardEntryTexts.size(); ++r) {
                topLeaderboardEntryTexts[r].EntryTextObject->SetActive(false);
            }
            isLoadedTopEntries = true;
        },
        [this] {
            for (const auto& row : topLeaderboardEntryTexts) {
                row.EntryTextObject->SetActive(false);
            }
            isLoadFailed = true;
        });
    Backend->GetPlayerLeaderboardEntry(
        {leaderboardShortCode}, period,
        [this, leaderboardShortCode](const ABackendScriptable::PlayerEntries& entries) {
            Debugger->Log(DebuggerType::Log, "Success player leaderboard load LeaderboardsUiController", {});
            // A player without a row yet sees the top entries and no row of their own.
            if (const auto found = entries.find(leaderboardShortCode); found != entries.end()) {
                Fill(playerLeaderboardEntryText, found->second);
            } else {
                playerLeaderboardEntryText.EntryTextObject->SetActive(false);
            }
            isLoadedPlayerEntry = true;
        },
        [this] {
            playerLeaderboardEntryText.EntryTextObject->SetActive(false);
            isLoadFailed = true;
        });
    // As the flags stand right after both requests were sent: True only for a reply that came at once.
    Debugger->Log(DebuggerType::Log, "Done: {0} | Done: {1}", {isLoadedPlayerEntry, isLoadedTopEntries});
    // A failed query ends the wait: the loading panel must not stay up for good.
    co_await platform::WaitUntil{
        [this] { return (isLoadedTopEntries && isLoadedPlayerEntry) || isLoadFailed; }};
    if (isLoadFailed) {
        DisplayPanel(PanelToDisplay::RequiresInternet);
        co_return;
    }
    DisplayPanel(PanelToDisplay::PlayerEntries);
    Debugger->Log(DebuggerType::Log, "Displaying player entries.", {});
}

namespace {

// A row is an object with the texts Rank, Name and Score.
LeaderboardsUiController::LeaderboardEntryText EntryRow(const platform::SceneFile::Refs& row,
                                                        const std::string& path) {
    return {&row.Object(path), &row.Get<platform::Text>(path + "/Rank"),
            &row.Get<platform::Text>(path + "/Name"), &row.Get<platform::Text>(path + "/Score"),
            &row.Get<platform::Button>(path)};
}

LeaderboardsUiController::BoardTab Tab(const platform::SceneFile::Refs& refs, const std::string& path) {
    return {&refs.Get<platform::Button>(path), &refs.Get<platform::UiImage>(path)};
}

} // namespace

const platform::SceneFields<LeaderboardsUiController>& LeaderboardsUiController::Fields() {
    using C = LeaderboardsUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("backToGameButton", &C::backToGameButton),
        platform::Ref("leaderboardsModeText", &C::leaderboardsModeText),
        platform::Ref("entriesPanel", &C::entriesPanel),
        platform::Ref("requiresSignInPanel", &C::requiresSignInPanel),
        platform::Ref("requiresInternetPanel", &C::requiresInternetPanel),
        platform::Ref("loadingPanel", &C::loadingPanel),
        platform::Made("topLeaderboardEntryTexts", &C::topLeaderboardEntryTexts, EntryRow),
        platform::Made("playerLeaderboardEntryText", &C::playerLeaderboardEntryText, EntryRow),
        platform::Ref("watchPlay", &C::watchPlay),
        platform::Made("boardTabs", &C::boardTabs, Tab),
    };
    return fields;
}

} // namespace zeroin
