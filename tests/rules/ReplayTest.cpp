#include "rules/Replay.hpp"

#include "RecordedPlays.hpp"
#include "rules/RankedModes.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace zeroin::rules {
namespace {

TEST(Replay, AWellPlayedRecordReplaysToItsScoreInBothModes) {
    const ReplayLimits limits;
    for (const char* mode : {"Classic", "Survival"}) {
        const auto record = testing::PlayWell(mode, 4021, 450, 400, {"Extra Time", "Head Start"});
        ASSERT_GT(record.score, 6) << mode;
        const auto result = Replay(record, limits);
        EXPECT_TRUE(result.Verified()) << mode << ": " << result.message;
        EXPECT_EQ(result.score, record.score);
    }
}

TEST(Replay, ForgedRecordsAreRefusedWithTheirFault) {
    const ReplayLimits limits;
    const auto honest = testing::PlayWell("Classic", 99, 300, 1000);
    ASSERT_TRUE(Replay(honest, limits).Verified());
    struct Forgery {
        const char* what;
        std::function<void(PlayRecord&)> edit;
        ReplayFault fault;
    };
    const std::vector<Forgery> forgeries{
        {"an edited score", [](PlayRecord& r) { r.score += 2; }, ReplayFault::ScoreMismatch},
        {"the largest score there is", [](PlayRecord& r) { r.score = 2147483647; },
         ReplayFault::ScoreMismatch},
        {"one extra tap on a used tile",
         [](PlayRecord& r) {
             r.taps.insert(r.taps.begin() + 1, {r.taps[0].place, r.taps[0].ms + 100});
         },
         ReplayFault::PlaceUsed},
        {"two taps swapped in time", [](PlayRecord& r) { std::swap(r.taps[3].ms, r.taps[4].ms); },
         ReplayFault::TimeWentBack},
        {"taps 10 ms apart",
         [](PlayRecord& r) {
             for (std::size_t i = 0; i < r.taps.size(); ++i) {
                 r.taps[i].ms = static_cast<std::int64_t>(i) * 10;
             }
         },
         ReplayFault::TooFast},
        {"a play 30 s too long", [](PlayRecord& r) { r.taps.back().ms += 30000; },
         ReplayFault::OutlastsClock},
        {"a tile off the row", [](PlayRecord& r) { r.taps[2].place = 8; }, ReplayFault::NoSuchPlace},
        {"an unknown mode", [](PlayRecord& r) { r.mode = "Zen"; }, ReplayFault::UnknownMode},
        {"an unknown booster", [](PlayRecord& r) { r.boosters = {"Infinite Time"}; },
         ReplayFault::UnknownBooster},
        {"six boosters", [](PlayRecord& r) { r.boosters.assign(6, "Extra Life"); },
         ReplayFault::TooManyBoosters},
        {"a later format", [](PlayRecord& r) { r.version = 2; }, ReplayFault::UnsupportedVersion},
        {"more taps than the clock holds",
         [](PlayRecord& r) {
             r.taps.clear();
             for (std::int64_t i = 0; i < 3000; ++i) {
                 r.taps.push_back({0, i * 40});
             }
         },
         ReplayFault::TooManyTaps},
    };
    for (const auto& forgery : forgeries) {
        auto record = honest;
        forgery.edit(record);
        const auto result = Replay(record, limits);
        EXPECT_EQ(result.fault, forgery.fault) << forgery.what << ": " << result.message;
        EXPECT_FALSE(result.message.empty()) << forgery.what;
    }
}

TEST(Replay, TheSeedDecidesTheDealSoAnotherSeedDoesNotReplay) {
    // Another seed deals other tiles: the replay meets a used tile or another score, either way a refusal.
    auto record = testing::PlayWell("Classic", 5, 500, 60);
    record.seed = 6;
    EXPECT_FALSE(Replay(record, {}).Verified());
}

TEST(Replay, TapsAfterTheLastLifeAreRefused) {
    // A play that ends on an overshoot, then one more tap.
    PlayRecord record;
    record.mode = "Classic";
    record.seed = 7;
    Play play(*FindRankedMode("Classic"), 7, {});
    std::int64_t ms = 0;
    for (std::size_t place = 0; !play.Over(); ++place, ms += 100) {
        play.DealPendingSet();
        play.Tap(place % 8, ms);
        record.taps.push_back({static_cast<std::int32_t>(place % 8), ms});
    }
    record.score = play.Score();
    ASSERT_TRUE(Replay(record, {}).Verified()) << Replay(record, {}).message;
    record.taps.push_back({7, ms + 100});
    EXPECT_EQ(Replay(record, {}).fault, ReplayFault::AfterTheEnd);
}

TEST(Replay, TheLimitsFollowFromTheRules) {
    const ReplayLimits limits;
    // 60 s and five 10-second boosters at one tap per 40 ms, the first at 0 and none at the end.
    EXPECT_EQ(MaxTaps(*FindRankedMode("Classic"), limits), 2750U);
    EXPECT_EQ(MaxScore(*FindRankedMode("Classic"), limits), 2750 * 2 + 5 * 6);
    EXPECT_EQ(MaxTaps(*FindRankedMode("Survival"), limits), limits.maxTapsRefilling);
}

} // namespace
} // namespace zeroin::rules
