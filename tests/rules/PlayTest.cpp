#include "rules/Play.hpp"

#include "RecordedPlays.hpp"
#include "rules/Deal.hpp"
#include "rules/Dice.hpp"
#include "rules/RankedModes.hpp"

#include <gtest/gtest.h>
#include <numeric>

namespace zeroin::rules {
namespace {

const ModeRules& Classic() {
    return *FindRankedMode("Classic");
}

std::vector<BoosterEffect> Boosters(std::initializer_list<const char*> names) {
    std::vector<BoosterEffect> effects;
    for (const auto* name : names) {
        effects.push_back(*FindBooster(name));
    }
    return effects;
}

TEST(Play, ASeedDealsTheSameSetsAndEverySetHoldsItsSolution) {
    for (std::uint32_t seed : {0U, 1U, 4021U, 0xffffffffU}) {
        Play a(Classic(), seed, {});
        Play b(Classic(), seed, {});
        EXPECT_EQ(a.Target(), b.Target());
        EXPECT_EQ(a.Tiles(), b.Tiles());
        EXPECT_GE(a.Target(), 5);
        EXPECT_LT(a.Target(), 20);
        ASSERT_EQ(a.Tiles().size(), 8U);
        // The solution's four numbers and the decoys, shuffled: all at least 0, none above the target.
        for (auto n : a.Tiles()) {
            EXPECT_GE(n, 0);
            EXPECT_LE(n, a.Target());
        }
    }
    EXPECT_NE(Play(Classic(), 1, {}).Tiles(), Play(Classic(), 2, {}).Tiles());
}

TEST(Play, GeneratorKeepsItsSolutionFirstAndItsDecoysBelowHalfTheTarget) {
    for (int target = 5; target < 20; ++target) {
        Dice dice(static_cast<std::uint32_t>(target));
        const auto numbers = GenerateNumbers(dice, target, 4, 8, 1.0F, 25.0F);
        EXPECT_EQ(std::accumulate(numbers.begin(), numbers.begin() + 4, 0), target);
        for (std::size_t i = 4; i < 8; ++i) {
            EXPECT_GE(numbers[i], 0);
            EXPECT_LT(numbers[i], target / 2);
        }
    }
    Dice dice(3);
    EXPECT_EQ(GenerateNumbers(dice, 8, 4, 4, 25.0F, 25.0F), (std::vector<std::int32_t>{2, 2, 2, 2}));
    EXPECT_THROW(GenerateNumbers(dice, 1, 4, 8, 1.0F, 25.0F), std::invalid_argument);
}

TEST(Play, BoostersAddTimeLivesAndPoints) {
    const auto boosters = Boosters({"Extra Time", "Extra Life", "Extra Time", "Head Start"});
    Play play(Classic(), 9, boosters);
    EXPECT_EQ(play.RemainingMs(0), 80000);
    EXPECT_EQ(play.Lives(), 2);
    EXPECT_EQ(play.Score(), 6);
}

TEST(Play, ACompletedSetScoresAndTheNextIsDealtAtTheEndOfTheFrame) {
    Play play(Classic(), 4021, {});
    const auto firstTiles = play.Tiles();
    std::int64_t ms = 0;
    TapOutcome last = TapOutcome::Subtracted;
    for (auto place : testing::SolvingPlaces(play)) {
        EXPECT_EQ(last, TapOutcome::Subtracted);
        last = play.Tap(place, ms += 100);
    }
    EXPECT_EQ(last, TapOutcome::SetComplete);
    EXPECT_EQ(play.Target(), 0);
    EXPECT_EQ(play.Score(), 2);
    EXPECT_TRUE(play.DealPending());
    EXPECT_EQ(play.Tiles(), firstTiles);
    play.DealPendingSet();
    EXPECT_FALSE(play.DealPending());
    EXPECT_EQ(play.SetsDealt(), 2);
    EXPECT_GT(play.Target(), 0);
}

// The largest open tile, so that two taps overshoot any set.
std::size_t Largest(const Play& play) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < play.Tiles().size(); ++i) {
        if (!play.Used(i) && (play.Used(best) || play.Tiles()[i] > play.Tiles()[best])) {
            best = i;
        }
    }
    return best;
}

TEST(Play, OvershootsCostLivesAndATapInTheSameFrameStillCountsAgainstTheOldSet) {
    Play play(Classic(), 77, Boosters({"Extra Life"}));
    // Every tile there is at one millisecond: the target goes below zero.
    TapOutcome outcome = TapOutcome::Subtracted;
    while (outcome == TapOutcome::Subtracted) {
        outcome = play.Tap(Largest(play), 0);
    }
    ASSERT_EQ(outcome, play.Target() == 0 ? TapOutcome::SetComplete : TapOutcome::LifeLost);
    if (outcome == TapOutcome::SetComplete) {
        outcome = play.Tap(Largest(play), 0);
    }
    ASSERT_EQ(outcome, TapOutcome::LifeLost);
    EXPECT_EQ(play.Lives(), 1);
    EXPECT_TRUE(play.DealPending());
    // The same millisecond: a tile of the old set, whose target sinks further, and the last life goes.
    const auto target = play.Target();
    const auto place = Largest(play);
    ASSERT_GT(play.Tiles()[place], 0);
    EXPECT_EQ(play.Tap(place, 0), TapOutcome::PlayLost);
    EXPECT_EQ(play.Target(), target - play.Tiles()[place]);
    EXPECT_TRUE(play.Over());
    EXPECT_EQ(play.Score(), 0);
}

TEST(Play, ATapOfALaterMillisecondComesAfterTheDeal) {
    Play play(Classic(), 77, Boosters({"Extra Life"}));
    while (play.Tap(Largest(play), 0) == TapOutcome::Subtracted) {
    }
    const auto dealt = play.SetsDealt();
    play.Tap(0, 1);
    EXPECT_EQ(play.SetsDealt(), dealt + 1);
    EXPECT_TRUE(play.Used(0));
}

TEST(Play, TheClockStartsWithTheFirstTapAndEndsThePlayAtZero) {
    Play play(Classic(), 5, {});
    EXPECT_FALSE(play.AdvanceTo(120000)); // not started: the clock stands
    EXPECT_EQ(play.Tap(0, 0), play.Target() > 0 ? TapOutcome::Subtracted : play.Tap(0, 0));
    EXPECT_EQ(play.RemainingMs(59999), 1);
    EXPECT_FALSE(play.AdvanceTo(59999));
    EXPECT_TRUE(play.AdvanceTo(60000));
    EXPECT_EQ(play.End(), PlayEnd::TimeUp);
    EXPECT_EQ(play.Tap(1, 60001), TapOutcome::PlayOver);
}

TEST(Play, RefusedTapsChangeNothing) {
    Play play(Classic(), 12, {});
    play.Tap(3, 500);
    const auto target = play.Target();
    EXPECT_EQ(play.Tap(3, 600), TapOutcome::PlaceUsed);
    EXPECT_EQ(play.Tap(8, 600), TapOutcome::NoSuchPlace);
    EXPECT_EQ(play.Tap(4, 499), TapOutcome::TimeWentBack);
    EXPECT_EQ(play.Target(), target);
    EXPECT_EQ(play.Lives(), 1);
}

TEST(Play, SurvivalRefillsTheClockOnEveryCompletedSetOnly) {
    Play play(*FindRankedMode("Survival"), 31, Boosters({"Extra Time"}));
    EXPECT_EQ(play.RemainingMs(0), 22000);
    // The first set completed at 10 s: the whole play time is back, without the booster's.
    std::int64_t ms = 10000;
    for (auto place : testing::SolvingPlaces(play)) {
        play.Tap(place, ms += 50);
    }
    EXPECT_EQ(play.Score(), 2);
    EXPECT_EQ(play.RemainingMs(ms), 12000);
    const auto completedAt = ms;
    play.DealPendingSet();
    // An overshoot does not refill.
    while (play.Tap(Largest(play), ms += 1000) == TapOutcome::Subtracted) {
    }
    EXPECT_EQ(play.Lives(), 0);
    EXPECT_EQ(play.RemainingMs(ms), completedAt + 12000 - ms);
}

} // namespace
} // namespace zeroin::rules
