// Watching a kept play from the leaderboards: a row's tap fetches the play from the backend and the
// watch plays it again on its own tiles, tap by tap on the engine's clock, at 1× and at 4×.
#include "FrontEndFixture.hpp"
#include "backend/DefaultBackend.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "protocol/PlayRecordFormat.hpp"
#include "tests/rules/RecordedPlays.hpp"
#include "ui/DailyChallengeUiController.hpp"
#include "ui/WatchPlayUiController.hpp"

#include <map>

namespace zeroin::testing {
namespace {

// A service that is there, with the player signed in, serving one board and the kept plays of its rows.
class WatchableBackend : public DefaultBackend {
public:
    bool IsAvailable() const override { return true; }
    bool IsAuthenticated() const override { return true; }

    void GetTopLeaderboardEntries(const std::string& code, std::int32_t /*entryCount*/,
                                  const std::string& period, TopEntriesCallback onSuccess,
                                  Callback /*onFail*/) override {
        boards.push_back(code + " " + period);
        top[code] = rows;
        onSuccess(top);
    }
    void GetPlayerLeaderboardEntry(const std::vector<std::string>& codes, const std::string& /*period*/,
                                   PlayerEntriesCallback onSuccess, Callback /*onFail*/) override {
        player[codes.front()] = rows.front();
        onSuccess(player);
    }
    void GetKeptPlay(const std::string& code, const std::string& userId, const std::string& period,
                     KeptPlayCallback onSuccess, Callback onFail) override {
        asked.push_back(code + " " + userId + " " + period);
        const auto found = plays.find(userId);
        if (found == plays.end()) {
            onFail();
            return;
        }
        onSuccess({code, userId, "someone", 0, found->second});
    }

    std::vector<LeaderboardEntry> rows;
    std::map<std::string, std::string> plays;
    std::vector<std::string> asked;
    std::vector<std::string> boards;

private:
    TopEntries top;
    PlayerEntries player;
};

class WatchTest : public FrontEndFixture {
protected:
    WatchTest()
        : FrontEndFixture({}, 360, 640, [](platform::AssetDatabase& assets) {
              return &assets.Add<WatchableBackend>("WatchableBackend");
          }) {
        backend = assets.Find<WatchableBackend>("WatchableBackend");
    }

    void SetUp() override {
        best = PlayWell("Classic", 4021, 300, 30);
        auto forged = best;
        forged.score += 10;
        backend->rows = {{1, best.score, "Bob", "", "", "18"},
                         {2, forged.score, "Eve", "", "", "17"},
                         {3, 5, "Nobody", "", "", "16"}};
        backend->plays = {{"18", protocol::WritePlayRecordText(best)},
                          {"17", protocol::WritePlayRecordText(forged)}};
        ToGameMenu();
        Tap("Game/GameMenu/Leaderboards");
        Frames(14);
        ASSERT_TRUE(Shown("Game/Leaderboards/Entries/Row1"));
        watch = &Get<WatchPlayUiController>("Game/Leaderboards");
    }

    std::string TextOf(const std::string& path) { return Get<platform::Text>(path).GetText(); }

    // Frames until the watch has ended, at most a minute of them.
    int FramesToTheEnd() {
        int frames = 0;
        while (watch->Watched() != nullptr && !watch->Watched()->Finished() && frames < 3600) {
            Frames(1);
            ++frames;
        }
        return frames;
    }

    WatchableBackend* backend = nullptr;
    WatchPlayUiController* watch = nullptr;
    rules::PlayRecord best;
};

TEST_F(WatchTest, ARowsKeptPlayIsPlayedAgainToItsScoreAtOneAndAtFourTimes) {
    ASSERT_GT(best.score, 0);
    const auto target = game->TargetNumber.Value();
    const auto numbers = *game->InputNumbers.Value();
    const auto score = game->Score;

    int frames[2] = {};
    for (int run = 0; run < 2; ++run) {
        Tap("Game/Leaderboards/Entries/Row1");
        ASSERT_NE(watch->Watched(), nullptr);
        ASSERT_TRUE(Shown("Game/Leaderboards/Watch/Board/Target"));
        EXPECT_EQ(TextOf("Game/Leaderboards/Watch/Board/Score"), "0");
        if (run == 1) {
            Tap("Game/Leaderboards/Watch/Speed");
            EXPECT_EQ(TextOf("Game/Leaderboards/Watch/Speed/Label"), "4×");
        }
        if (run == 0) {
            Frames(150);
            // Mid-play: the tiles left of the set, the counters and the clock drawn over the board.
            const auto png = Screenshot("watch");
            EXPECT_GT(ColoursIn(png, "Game/Leaderboards/Watch/Board/Target"), 2);
            EXPECT_GT(watch->Watched()->TapsMade(), 0U);
            frames[run] = 151;
        }
        frames[run] += FramesToTheEnd();
        ASSERT_TRUE(watch->Watched()->Finished());
        EXPECT_EQ(watch->Watched()->TapsMade(), best.taps.size());
        EXPECT_EQ(TextOf("Game/Leaderboards/Watch/Board/Score"), std::to_string(best.score));
        Tap("Game/Leaderboards/Watch/Back");
        EXPECT_FALSE(watch->IsOpen());
        EXPECT_TRUE(Shown("Game/Leaderboards/Entries/Row1"));
    }
    EXPECT_EQ(backend->asked.front(), "LEADERBOARD_CLASSIC 18 all");
    // The last tap's time, plus the lead-in and the hold, on the stepped clock of 60 frames a second.
    const double played =
        static_cast<double>(best.taps.back().ms + WatchedPlay::LeadInMs + WatchedPlay::HoldMs);
    EXPECT_NEAR(frames[0], played * 60.0 / 1000.0, 3.0);
    EXPECT_NEAR(frames[1], played * 60.0 / 4000.0, 3.0);
    // The game's own play is as it was.
    EXPECT_EQ(game->TargetNumber.Value(), target);
    EXPECT_EQ(*game->InputNumbers.Value(), numbers);
    EXPECT_EQ(game->Score, score);
}

TEST_F(WatchTest, APlayThatDoesNotReplayOrIsNotKeptIsRefusedInsteadOfPlayed) {
    const struct {
        const char* row;
        const char* says;
    } cases[] = {
        {"Game/Leaderboards/Entries/Row2", "This play does not replay, so it cannot be shown."},
        {"Game/Leaderboards/Entries/Row3", "No play of this player is kept."},
    };
    for (const auto& c : cases) {
        Tap(c.row);
        Frames(2);
        EXPECT_EQ(watch->Watched(), nullptr) << c.row;
        EXPECT_TRUE(Shown("Game/Leaderboards/Watch/Message")) << c.row;
        EXPECT_EQ(TextOf("Game/Leaderboards/Watch/Message"), c.says);
        EXPECT_FALSE(Object("Game/Leaderboards/Watch/Board").IsActiveSelf()) << c.row;
        Tap("Game/Leaderboards/Watch/Back");
    }
}

TEST_F(WatchTest, TheSwitchShowsTheModesPeriodsAndTheDailyBoardAndARowIsWatchedFromItsOwn) {
    EXPECT_EQ(backend->boards.back(), "LEADERBOARD_CLASSIC all");
    const struct {
        const char* tab;
        const char* board;
        const char* heading;
    } cases[] = {
        {"Week", "LEADERBOARD_CLASSIC week", "Global: Classic"},
        {"Today", "LEADERBOARD_CLASSIC day", "Global: Classic"},
        {"Daily", "LEADERBOARD_DAILY day", "Global: Daily"},
    };
    for (const auto& c : cases) {
        Tap(std::string("Game/Leaderboards/Boards/") + c.tab);
        Frames(2);
        EXPECT_EQ(backend->boards.back(), c.board) << c.tab;
        EXPECT_EQ(TextOf("Game/Leaderboards/Mode"), c.heading) << c.tab;
        EXPECT_TRUE(Shown("Game/Leaderboards/Entries/Row1")) << c.tab;
    }
    Tap("Game/Leaderboards/Entries/Row1");
    EXPECT_EQ(backend->asked.back(), "LEADERBOARD_DAILY 18 day");
}

// Signed in at a service that deals the day's tickets and ranks the day's attempts.
class DailyBackend : public WatchableBackend {
public:
    void SubmitScoreToLeaderboard(const std::string& eventCode, std::int64_t score,
                                  const std::string& /*playRecord*/, Callback onSuccess,
                                  Callback /*onFail*/) override {
        submitted.push_back(eventCode);
        dailyStanding = {DailyChallengeUiController::TodayUtc(), ranked, 12, score,
                         dailyStanding.replies + 1};
        if (onSuccess) {
            onSuccess();
        }
    }

    // The day's tickets: a play of the Daily mode is dealt only from one. They come later, as the
    // service's do: the game asks again for its reserve while it takes one.
    void StartPlay(const std::string& mode, TicketCallback onSuccess, Callback /*onFail*/) override {
        const bool daily = mode == DailyChallengeUiController::DailyModeName;
        pendingTickets.emplace_back([this, daily, onSuccess = std::move(onSuccess)] {
            onSuccess({20270102U, "ticket-" + std::to_string(++tickets), 4102444800,
                       daily ? DailyChallengeUiController::TodayUtc() : "", daily && ranked});
        });
    }
    void DeliverTickets() {
        auto replies = std::move(pendingTickets);
        pendingTickets.clear();
        for (auto& reply : replies) {
            reply();
        }
    }

    bool ranked = true;
    int tickets = 0;
    std::vector<std::function<void()>> pendingTickets;
    std::vector<std::string> submitted;
};

class DailyTest : public FrontEndFixture {
protected:
    DailyTest()
        : FrontEndFixture({}, 360, 640, [](platform::AssetDatabase& assets) {
              return &assets.Add<DailyBackend>("DailyBackend");
          }) {
        backend = assets.Find<DailyBackend>("DailyBackend");
    }

    std::string TextOf(const std::string& path) { return Get<platform::Text>(path).GetText(); }

    // From the main menu's daily button to the results of a play with one set completed.
    void PlayTheDaily() {
        ToGameMenu();
        Tap("Game/GameMenu/Settings");
        Frames(14);
        EXPECT_EQ(TextOf("Game/MainMenu/Daily/Label"), "DAILY " + DailyChallengeUiController::TodayUtc());
        Tap("Game/MainMenu/Daily");
        Frames(20);
        backend->DeliverTickets();
        Frames(2);
        ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
        ASSERT_EQ(game->GameMode.Value()->Name(), "Daily");
        for (const int tile : Solution()) {
            Tap(Tile(tile));
        }
        Frames(2);
        Tap("Game/InGame/Restart");
        Frames(20);
        ASSERT_EQ(game->GameState.Value(), GameStateType::Results);
    }

    DailyBackend* backend = nullptr;
};

TEST_F(DailyTest, TheMenusDailyButtonPlaysTheDailyAndTheResultsSayTodaysRank) {
    PlayTheDaily();
    EXPECT_EQ(backend->submitted, std::vector<std::string>{"SUBMITSCORELEADERBOARD_DAILY"});
    Frames(2);
    EXPECT_EQ(TextOf("Game/Results/DailyRank"), "TODAY'S RANK #12");
    EXPECT_TRUE(Shown("Game/Results/DailyRank"));
    EXPECT_FALSE(Object("Game/Results/Hint").IsActiveSelf());
}

TEST_F(DailyTest, ALaterAttemptIsPracticeAndTheRankOfTheRankedOneStands) {
    backend->ranked = false;
    PlayTheDaily();
    Frames(2);
    EXPECT_EQ(TextOf("Game/Results/DailyRank"), "PRACTICE · TODAY'S RANK #12");
}

TEST_F(DailyTest, AClassicPlaysResultsSayNothingOfTheDay) {
    ToResults();
    Frames(2);
    EXPECT_EQ(TextOf("Game/Results/DailyRank"), "");
    EXPECT_TRUE(Object("Game/Results/Hint").IsActiveSelf());
}

} // namespace
} // namespace zeroin::testing
