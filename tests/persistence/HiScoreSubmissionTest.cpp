#include "tests/support/GameSession.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::testing {
namespace {

// The device's backend, keeping every score submitted to it.
struct RecordingBackend : DefaultBackend {
    std::vector<std::pair<std::string, std::int64_t>> submitted;
    std::vector<std::string> records;

    void SubmitScoreToLeaderboard(const std::string& leaderboardEventCode, std::int64_t score,
                                  const std::string& playRecord, Callback onSuccess,
                                  Callback onFail) override {
        submitted.emplace_back(leaderboardEventCode, score);
        records.push_back(playRecord);
        DefaultBackend::SubmitScoreToLeaderboard(leaderboardEventCode, score, playRecord,
                                                 std::move(onSuccess), std::move(onFail));
    }
};

class HiScoreSubmission : public ::testing::Test {
protected:
    // The backend is registered as an asset under the name that the session is given. The cast
    // gives null if the session runs another backend, which is why the tests assert on it first.
    HiScoreSubmission()
        : session(folder.Path(), "RecordingBackend", {},
                  [](platform::AssetDatabase& assets) { assets.Add<RecordingBackend>("RecordingBackend"); }) {
        session.Launch();
        backend = dynamic_cast<RecordingBackend*>(session.backend);
    }

    using Submitted = std::vector<std::pair<std::string, std::int64_t>>;

    // Declared before the session because the session's constructor uses its path.
    TempFolder folder;
    LogCapture log;
    GameSession session;
    RecordingBackend* backend = nullptr;
};

TEST_F(HiScoreSubmission, ResultsSubmitTheCurrentModesHiScoreOnlyWhenThePlayBeatIt) {
    ASSERT_NE(backend, nullptr);
    session.classic->HiScore = 12;
    session.game->IsBeatHiScoreInCurrentGame = false;
    session.game->GameState.SetValue(GameStateType::Results);
    EXPECT_TRUE(backend->submitted.empty());

    session.game->IsBeatHiScoreInCurrentGame = true;
    // Assigning a state that is already set still notifies, so these two lines give two
    // submissions.
    session.game->GameState.SetValue(GameStateType::Results);
    session.game->GameState.SetValue(GameStateType::Results);
    EXPECT_EQ(backend->submitted,
              (Submitted{{"SUBMITSCORELEADERBOARD_CLASSIC", 12}, {"SUBMITSCORELEADERBOARD_CLASSIC", 12}}))
        << "each assignment of the results state submits again";

    backend->submitted.clear();
    session.survival->HiScore = 30;
    // The mode must be set before the results state, since it decides both code and score:
    // Survival's 30 is sent, not Classic's 12. The beat flag is still true from above.
    session.game->GameMode.SetValue(session.survival);
    session.game->GameState.SetValue(GameStateType::Results);
    EXPECT_EQ(backend->submitted, (Submitted{{"SUBMITSCORELEADERBOARD_SURVIVAL", 30}}));
}

TEST_F(HiScoreSubmission, ASignInSubmitsTheLiveHiScoreForTheRegistrationAndTheAuthentication) {
    ASSERT_NE(backend, nullptr);
    session.classic->HiScore = 8;
    session.Step(); // the records take the live values each frame; the sign-in saves and reloads them
    // One call registers and then authenticates, and each step submits the 8, without the results
    // state being entered.
    backend->RegisterOrAuthenticate("ann@example.com", "not kept", "Ann", nullptr, nullptr);
    EXPECT_EQ(backend->submitted,
              (Submitted{{"SUBMITSCORELEADERBOARD_CLASSIC", 8}, {"SUBMITSCORELEADERBOARD_CLASSIC", 8}}));
}

} // namespace
} // namespace zeroin::testing
