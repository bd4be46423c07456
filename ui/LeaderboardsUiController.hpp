#pragma once

#include "core/ActionQueue.hpp"
#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class SceneObject;
class Text;
class UiImage;
} // namespace zeroin::platform

namespace zeroin {

struct LeaderboardEntry;
class WatchPlayUiController;

// The leaderboards screen: the top entries of the current mode and the player's own, loaded each time
// the screen is entered, with panels for signing in, no service and loading.
class LeaderboardsUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<LeaderboardsUiController>& Fields();

    // DisplayPanel shows exactly one of these at a time.
    enum class PanelToDisplay : std::int32_t {
        RequiresSignIn = 0,
        RequiresInternet = 1,
        Loading = 2,
        PlayerEntries = 3
    };

    struct LeaderboardEntryText {
        platform::SceneObject* EntryTextObject = nullptr;
        platform::Text* RankText = nullptr;
        platform::Text* NameText = nullptr;
        platform::Text* ScoreText = nullptr;
        // A tap on the row watches its player's kept play.
        platform::Button* RowButton = nullptr;
    };

    platform::Button* backToGameButton = nullptr;
    platform::Text* leaderboardsModeText = nullptr;
    platform::SceneObject* entriesPanel = nullptr;
    platform::SceneObject* requiresSignInPanel = nullptr;
    platform::SceneObject* requiresInternetPanel = nullptr;
    platform::SceneObject* loadingPanel = nullptr;
    std::vector<LeaderboardEntryText> topLeaderboardEntryTexts;
    LeaderboardEntryText playerLeaderboardEntryText;
    WatchPlayUiController* watchPlay = nullptr;

    // The switch of boards: the mode's all time, week and day, then the daily challenge's board.
    struct BoardTab {
        platform::Button* TabButton = nullptr;
        platform::UiImage* TabImage = nullptr;
    };
    static constexpr std::size_t DailyTab = 3;
    std::vector<BoardTab> boardTabs;
    std::shared_ptr<ActionQueue> loadEntriesAction =
        std::make_shared<ActionQueue>("LeaderboardsUiController: Load Entries()", true);

    void DisplayPanel(PanelToDisplay panel);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameStateSet(GameStateType state);
    void ShowBoard();
    platform::Routine LoadEntries(std::string leaderboardShortCode, std::string period);
    void Fill(const LeaderboardEntryText& row, const LeaderboardEntry& entry);

    // The board and period on screen, which a row's watch asks for.
    std::string shownCode;
    std::string shownPeriod = "all";
    std::size_t shownTab = 0;
    // These three are reset when a load starts and set by the backend's callbacks. The wait ends
    // once both loaded flags are set, or as soon as the failure flag is.
    bool isLoadedTopEntries = false;
    bool isLoadedPlayerEntry = false;
    bool isLoadFailed = false;
    // Kept across disables, unlike the subscriptions, because the button's listener is not
    // removed.
    bool backConnected = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
