#include "ModeFixture.hpp"

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace zeroin {
namespace {

class ClassicMode : public testing::ModeFixture {};

TEST_F(ClassicMode, PlayStartsFreshWithBoughtBoostersApplied) {
    EXPECT_EQ(game->GameMode.Value(), classic);
    EXPECT_EQ(game->Score, 0);
    EXPECT_EQ(game->LifeCount, 1);
    EXPECT_FLOAT_EQ(game->TimerValue, 60.0F);
    EXPECT_FALSE(game->IsBeatHiScoreInCurrentGame);
    EXPECT_FALSE(game->IsRunningOutOfTime);
    EXPECT_GE(game->TargetNumber.Value(), 5);
    EXPECT_LE(game->TargetNumber.Value(), 19);
    ASSERT_EQ(game->InputNumbers.Value()->size(), 8U);

    auto& both = AddBooster("Both", 10.0F, 0, 1);
    auto& twice = AddBooster("Twice", 15.0F, 3, 1);
    classic->AddBoosters(&both);
    game->GameState.SetValue(GameStateType::GameMenu);
    EXPECT_FLOAT_EQ(game->TimerValue, 70.0F);
    EXPECT_EQ(game->LifeCount, 2);
    EXPECT_EQ(classic->BoostersInEffectCount(), 0);

    classic->AddBoosters(&twice);
    classic->AddBoosters(&twice);
    game->GameState.SetValue(GameStateType::GameMenu);
    EXPECT_FLOAT_EQ(game->TimerValue, 100.0F) << "the play not yet started keeps the booster it got";
    EXPECT_EQ(game->LifeCount, 4);
    EXPECT_EQ(game->Score, 6);
    EXPECT_EQ(game->AccumulatedScore, 0) << "booster points are not earned points";
    EXPECT_EQ(classic->BoostersInEffectCount(), 0);

    for (const auto visited : {GameStateType::SkinsMenu, GameStateType::MainMenu, GameStateType::Leaderboards,
                               GameStateType::Tutorial}) {
        game->GameState.SetValue(visited);
        game->GameState.SetValue(GameStateType::GameMenu);
    }
    EXPECT_FLOAT_EQ(game->TimerValue, 100.0F) << "visiting the menus before the play changes nothing";
    EXPECT_EQ(game->LifeCount, 4);
    EXPECT_EQ(game->Score, 6);

    Tap(0);
    game->GameState.SetValue(GameStateType::Results);
    game->GameState.SetValue(GameStateType::GameMenu);
    EXPECT_FLOAT_EQ(game->TimerValue, 60.0F) << "the boosters went to the play that was played";
    EXPECT_EQ(game->LifeCount, 1);
    EXPECT_EQ(game->Score, 0);
}

// No tap has been made, so the state is not Game and five seconds of frames cost nothing.
TEST_F(ClassicMode, TimerStandsOutsideAPlay) {
    StepFor(5.0F);
    EXPECT_FLOAT_EQ(game->TimerValue, 60.0F);
}

TEST_F(ClassicMode, CompletedSetScoresAndDealsAtTheEndOfTheFrame) {
    const auto dealt = game->InputNumbers.Value();
    EXPECT_EQ(*dealt, CurrentPlay().Tiles()) << "the tiles in place order";
    const auto solution = Solution();
    ASSERT_GE(solution.size(), 2U);
    std::int32_t left = game->TargetNumber.Value();
    for (std::size_t i = 0; i < solution.size(); ++i) {
        EXPECT_TRUE(Tap(solution[i]));
        left -= (*dealt)[solution[i]];
        EXPECT_EQ(game->TargetNumber.Value(), left);
        if (i == 0) {
            EXPECT_EQ(audio->Played(), std::vector<std::string>{"PlayButtonClick"});
            EXPECT_FALSE(Tap(solution[0])) << "a used tile takes no second tap";
        }
    }
    EXPECT_EQ(game->Score, 2);
    EXPECT_EQ(game->AccumulatedScore, 2);
    EXPECT_EQ(CountPlayed("SetSuccess"), 1U);
    EXPECT_EQ(game->InputNumbers.Value(), dealt) << "the next set waits for the end of the frame";

    Step();
    EXPECT_NE(game->InputNumbers.Value(), dealt);
    const auto& numbers = *game->InputNumbers.Value();
    EXPECT_GE(game->TargetNumber.Value(), 5);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game);
    EXPECT_EQ(numbers.size(), 8U);
}

TEST_F(ClassicMode, OvershootCostsALifeAndTheLastOneEndsThePlay) {
    auto& life = AddBooster("Life", 0.0F, 0, 1);
    classic->AddBoosters(&life);
    game->GameState.SetValue(GameStateType::GameMenu);
    ASSERT_EQ(game->LifeCount, 2);
    audio->Clear();
    Overshoot();
    EXPECT_LT(game->TargetNumber.Value(), 0);
    EXPECT_EQ(game->LifeCount, 1);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game);
    EXPECT_EQ(game->Score, 0);
    EXPECT_EQ(CountPlayed("SetSuccess"), 1U);
    Step();
    EXPECT_GT(game->TargetNumber.Value(), 0) << "a new set is dealt";

    audio->Clear();
    Overshoot();
    EXPECT_EQ(game->LifeCount, 0);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results);
    EXPECT_EQ(CountPlayed("GameOver"), 2U);
}

TEST_F(ClassicMode, HiScoreFollowsTheScoreButItsSoundPlaysOncePerPlay) {
    classic->HiScore = 4;
    for (int set = 0; set < 4; ++set) {
        Solve();
        Step();
    }
    EXPECT_EQ(classic->HiScore, 8);
    EXPECT_EQ(CountPlayed("BeatHiScore"), 1U);
    EXPECT_TRUE(game->IsBeatHiScoreInCurrentGame);
}

// The frames are whole quarters of a second (the engine takes at most a third), so the clock lands on the
// values checked.
TEST_F(ClassicMode, TimerWarnsThenEndsThePlay) {
    Tap(0);
    StepFor(49.75F, 0.25F);
    EXPECT_FLOAT_EQ(game->TimerValue, 10.25F);
    EXPECT_FALSE(game->IsRunningOutOfTime);
    StepFor(0.5F, 0.25F);
    EXPECT_TRUE(game->IsRunningOutOfTime);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game);

    StepFor(9.5F, 0.25F);
    EXPECT_FLOAT_EQ(game->TimerValue, 0.25F);
    // A frame that takes the clock past zero: it stands below zero, on the clock's whole milliseconds.
    Step(0.3125F);
    EXPECT_NEAR(game->TimerValue, -0.0625F, 0.001F);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results);
    const float left = game->TimerValue;
    Step(0.1F);
    EXPECT_EQ(game->TimerValue, left) << "the timer stands after the play";
}

TEST_F(ClassicMode, TimerLandingExactlyOnZeroEndsThePlayToo) {
    Tap(0);
    StepFor(59.75F, 0.25F);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game);
    Step(0.25F);
    EXPECT_FLOAT_EQ(game->TimerValue, 0.0F);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results);
}

TEST_F(ClassicMode, SplashLeadsBackToTheMenuAfterItsDelay) {
    Tap(0);
    game->GameState.SetValue(GameStateType::Results);
    game->GameState.SetValue(GameStateType::SplashScreen);
    // 1.9 seconds are too short and 2.1 in total are enough, which brackets the delay without
    // depending on rounding at its edge.
    StepFor(1.9F);
    EXPECT_EQ(game->GameState.Value(), GameStateType::SplashScreen);
    StepFor(0.2F);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    EXPECT_FLOAT_EQ(game->TimerValue, 60.0F) << "entering the menu prepares the next play";
}

TEST_F(ClassicMode, DeInitStopsTheReactions) {
    Select(survival);
    classic->HiScore = 0;
    Solve();
    EXPECT_EQ(classic->HiScore, 0);
    EXPECT_EQ(survival->HiScore, 2);
}

class SurvivalMode : public testing::ModeFixture {
protected:
    // The base class must run first, since it creates the controller that carries out the switch
    // from classic to survival.
    void SetUp() override {
        ModeFixture::SetUp();
        Select(survival);
    }
};

TEST_F(SurvivalMode, CompletedSetRefillsTheTimerBeforeTheHiScoreSound) {
    float timerWhenBeaten = 0.0F;
    struct Spy : platform::Audio {
        GameData* game;
        float* timer;
        Spy(GameData* g, float* t) : game(g), timer(t) {}
        void Play(std::string_view sound) override {
            if (sound == "BeatHiScore") {
                *timer = game->TimerValue;
            }
        }
        void PlayMusic(std::string_view) override {}
        void SetMusicVolume(float) override {}
        void SetEffectsVolume(float) override {}
        void SetMuted(bool) override {}
        bool IsMuted() const override { return false; }
        void SetPaused(bool) override {}
        bool IsPaused() const override { return false; }
    };
    engine.SetAudio(std::make_unique<Spy>(game, &timerWhenBeaten));
    const auto solution = Solution();
    ASSERT_GE(solution.size(), 2U);
    Tap(solution[0]);
    StepFor(50.0F, 0.25F);
    EXPECT_FLOAT_EQ(game->TimerValue, 10.0F);
    for (std::size_t i = 1; i < solution.size(); ++i) {
        Tap(solution[i]);
    }
    EXPECT_FLOAT_EQ(game->TimerValue, 60.0F);
    EXPECT_FLOAT_EQ(timerWhenBeaten, 60.0F);
}

TEST_F(SurvivalMode, BoosterTimeCountsForTheFirstSetOnlyAndOvershootsDoNotRefill) {
    auto& extra = AddBooster("Extra", 10.0F, 0, 1);
    survival->AddBoosters(&extra);
    game->GameState.SetValue(GameStateType::GameMenu);
    EXPECT_FLOAT_EQ(game->TimerValue, 70.0F);
    const auto solution = Solution();
    ASSERT_GE(solution.size(), 2U);
    Tap(solution[0]);
    StepFor(40.0F, 0.25F);
    EXPECT_FLOAT_EQ(game->TimerValue, 30.0F);
    // Taps in one instant are played a person's 40 ms apart, which the clock pays; it is not refilled.
    const auto before = survival->Record().taps.size();
    Overshoot();
    const auto later = static_cast<float>(survival->Record().taps.size() - before - 1);
    EXPECT_NEAR(game->TimerValue, 30.0F - 0.04F * later, 0.002F);
    EXPECT_EQ(game->LifeCount, 1);
    Step(0.25F);
    Solve();
    EXPECT_FLOAT_EQ(game->TimerValue, 60.0F);
}

} // namespace
} // namespace zeroin
