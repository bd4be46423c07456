#include "CloudGameFixture.hpp"
#include "app/SimulatedPlayer.hpp"
#include "core/GameController.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "protocol/PlayRecordFormat.hpp"

#include <string>
#include <vector>

namespace zeroin::testing {
namespace {

constexpr const char* Ann = "ann@example.com";

class PlayOnline : public CloudGame {
protected:
    // Launches on the folder and registers Ann, whose progress so far becomes her cloud copy.
    GameSession& LaunchSignedIn(const TempFolder& folder) {
        GameSession& game = Launch(folder);
        EXPECT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));
        SignIn(Ann, Password, "Ann");
        EXPECT_TRUE(StepUntil([&] { return successes == 1; }));
        return game;
    }

    // A player taps through plays as on the play area; nothing waits for the service.
    SimulatedPlayer& StartPlaying() {
        // The fixed seed is set before the controller and the player exist, so that their random
        // draws start from the same point in each run.
        platform::EngineContext::Current().RandomSource().Seed(7);
        session->engine.CreateObject("GameController").AddComponent<GameController>();
        return session->engine.CreateObject("SimulatedPlayer")
            .AddComponent<SimulatedPlayer>(SimulatedPlayer::Style{});
    }

    // Runs frames until the play on screen has ended, then goes back to the game menu for the next.
    void FinishPlay() {
        GameData& game = *session->game;
        // The bound of 60 * 900 = 54000 frames turns a play that never ends into a failure instead
        // of a hang.
        for (int frame = 0; frame < 60 * 900 && game.GameState.Value() != GameStateType::Results; ++frame) {
            session->Step();
        }
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(game.GameState.Value(), GameStateType::Results) << "the play did not end";
        // Results has to be left here, or the next FinishPlay would find it at once and take the
        // old result for a new play.
        game.GameState.SetValue(GameStateType::SplashScreen);
        for (int frame = 0; frame < 60 * 30 && game.GameState.Value() != GameStateType::GameMenu; ++frame) {
            session->Step();
        }
    }

    void Pause() { session->engine.GetApplication().NotifyPause(true); }
};

TEST_F(PlayOnline, HiScoresBeatenInPlaysReachTheLeaderboardWithTheirRank) {
    AddRival("top@example.com", "Top", "SUBMITSCORELEADERBOARD_CLASSIC", 1000000);
    AddRival("low@example.com", "Low", "SUBMITSCORELEADERBOARD_CLASSIC", 1);
    const TempFolder& folder = NewFolder();
    GameSession& game = LaunchSignedIn(folder);
    StartPlaying();
    for (int play = 0; play < 5 && game.classic->HiScore <= 1; ++play) {
        FinishPlay();
    }
    ASSERT_GT(game.classic->HiScore, 1);
    const std::string board = game.classic->LeaderboardCode;
    ASSERT_TRUE(StepUntil([&] {
        const auto top = harness::Top(*client, board, 20);
        return top.json["data"].size() == 3 && top.json["data"][1]["SCORE"] == game.classic->HiScore;
    }));

    std::optional<ABackendScriptable::TopEntries> top;
    std::optional<ABackendScriptable::PlayerEntries> own;
    int failed = 0;
    game.backend->GetTopLeaderboardEntries(
        board, 20, "all", [&](const auto& entries) { top = entries; }, [&] { ++failed; });
    game.backend->GetPlayerLeaderboardEntry(
        {board, game.survival->LeaderboardCode}, "all", [&](const auto& entries) { own = entries; },
        [&] { ++failed; });
    ASSERT_TRUE(StepUntil([&] { return (top && own) || failed > 0; }));
    ASSERT_EQ(failed, 0);

    const auto& rows = top->at(board);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].DisplayName, "Top");
    EXPECT_EQ(rows[0].Rank, 1);
    EXPECT_EQ(rows[1].DisplayName, "Ann");
    EXPECT_EQ(rows[1].Rank, 2);
    EXPECT_EQ(rows[1].Score, game.classic->HiScore);
    EXPECT_EQ(rows[2].DisplayName, "Low");
    EXPECT_EQ(rows[2].Rank, 3);
    ASSERT_EQ(own->count(board), 1U);
    EXPECT_EQ(own->at(board).Rank, 2);
    EXPECT_EQ(own->at(board).Score, game.classic->HiScore);
    EXPECT_EQ(own->at(board).DisplayName, "Ann");
    EXPECT_EQ(own->count(game.survival->LeaderboardCode), 0U) << "no survival play, no row";
}

// The server as shipped, which ranks no score without the record of its play: the game's plays, dealt from
// the service's tickets, are replayed and ranked.
TEST_F(PlayOnline, PlaysDealtFromTicketsAreRankedOnTheReplayOfTheirRecords) {
    StopServer();
    serverArgs = {"--unverified-scores", "refuse"};
    StartServer();
    const TempFolder& folder = NewFolder();
    GameSession& game = LaunchSignedIn(folder);
    auto& player = StartPlaying();
    for (int play = 0; play < 5 && game.classic->HiScore <= 1; ++play) {
        FinishPlay();
    }
    ASSERT_GT(game.classic->HiScore, 1);
    const auto best = protocol::ReadPlayRecordText(game.classic->HiScorePlay);
    ASSERT_TRUE(best.record.has_value()) << best.error;
    EXPECT_EQ(best.record->score, game.classic->HiScore);
    ASSERT_TRUE(StepUntil([&] {
        const auto top = harness::Top(*client, game.classic->LeaderboardCode, 20);
        return top.json["data"].size() == 1 && top.json["data"][0]["SCORE"] == game.classic->HiScore;
    })) << "the best play was refused";
    player.SetEnabled(false);
    // The play the menu has dealt next came from the ticket kept in reserve.
    const auto next = protocol::ReadPlayRecordText(game.classic->PlayRecordText());
    ASSERT_TRUE(next.record.has_value()) << next.error;
    EXPECT_FALSE(next.record->offline);
    EXPECT_EQ(next.record->ticket.size(), 43U);
}

TEST_F(PlayOnline, TheServerStoppedInTheMiddleOfAPlayCostsNothingAndComesBack) {
    const TempFolder& folder = NewFolder();
    GameSession& game = LaunchSignedIn(folder);
    auto& player = StartPlaying();
    // Waiting for the Game state makes the stop below fall inside a play rather than in a menu.
    ASSERT_TRUE(StepUntil([&] { return game.game->GameState.Value() == GameStateType::Game; }));

    StopServer();
    ASSERT_TRUE(StepUntil([&] { return !game.backend->IsAvailable(); }));
    // The play under way ends as it would have, and the next one is played whole without the service.
    FinishPlay();
    FinishPlay();
    // One report for each play: the one interrupted by the stop and the one made wholly offline.
    EXPECT_EQ(player.Reports().size(), 2U);
    // No third play while the service comes back: the hi-score compared below stays the one of these two.
    player.SetEnabled(false);
    const int hiScore = game.classic->HiScore;
    Pause();
    const auto saved = platform::ParseJson(folder.Read("GameData.json"));
    EXPECT_EQ(saved["GameModes"]["Classic"]["HiScore"], hiScore) << saved.dump();
    EXPECT_FALSE(game.backend->IsAvailable());

    StartServer();
    ASSERT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));
    EXPECT_TRUE(game.backend->IsAuthenticated());
    // The count is taken before the pause, so only a save made after the server's return can
    // satisfy the wait below.
    const int savedBefore = CountStartingWith(log, "Cloud data successfully saved: ");
    Pause();
    ASSERT_TRUE(
        StepUntil([&] { return CountStartingWith(log, "Cloud data successfully saved: ") > savedBefore; }));
    EXPECT_EQ(CloudCopy(Ann)["GameModes"]["Classic"]["HiScore"], hiScore);
}

TEST_F(PlayOnline, AFailedCloudLoadAfterASignInLeavesTheHiScoresAndTheCloudCopyAlone) {
    const TempFolder& first = NewFolder();
    GameSession& before = Launch(first);
    // The first folder's 30 and 50 become the cloud copy; the second folder gets 9 and 12, so a
    // mix-up in either direction shows in the numbers.
    before.classic->HiScore = 30;
    before.game->AccumulatedScore = 50;
    before.Step();
    ASSERT_TRUE(StepUntil([&] { return before.backend->IsAvailable(); }));
    SignIn(Ann, Password, "Ann");
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith(log, "Cloud data successfully saved: ") == 1; }));

    const TempFolder& second = NewFolder();
    GameSession& game = Launch(second);
    game.classic->HiScore = 9;
    game.game->AccumulatedScore = 12;
    game.Step();
    ASSERT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));

    // Hidden only once the backend is available and just before the sign-in: the sign-in still
    // succeeds, as checked below, and it is the load after it that fails.
    HideTable("player_data", true);
    SignIn(Ann, Password, "");
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith(log, "Error loading cloud data: ") == 1; }));
    // The table is back before the pause, so the copy keeps its 30 because the game declines to
    // save, not because the server cannot store.
    HideTable("player_data", false);
    game.Step(30);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(game.backend->IsAuthenticated());
    EXPECT_EQ(game.classic->HiScore, 9);
    EXPECT_EQ(game.game->AccumulatedScore, 12);

    // The device save goes on; the copy the game never saw is not overwritten with this folder's progress.
    Pause();
    const std::string refused = "Cloud data not saved: the cloud copy of GameData has not been loaded yet.";
    ASSERT_TRUE(StepUntil([&] { return Count(log, refused) == 1; }));
    EXPECT_EQ(platform::ParseJson(second.Read("GameData.json"))["GameModes"]["Classic"]["HiScore"], 9);
    const auto copy = CloudCopy(Ann);
    EXPECT_EQ(copy["GameModes"]["Classic"]["HiScore"], 30) << copy.dump();
    EXPECT_EQ(copy["AccumulatedScore"], 50) << copy.dump();
}

} // namespace
} // namespace zeroin::testing
