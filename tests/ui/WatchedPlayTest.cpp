#include "ui/WatchedPlay.hpp"

#include "protocol/PlayRecordFormat.hpp"
#include "tests/rules/RecordedPlays.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace zeroin::testing {
namespace {

// Frames of 16 ms on the game's clock until the watch ends; a tap is never made before its time.
std::int64_t WatchToTheEnd(WatchedPlay& watch) {
    std::int64_t watchMs = -WatchedPlay::LeadInMs;
    for (int frame = 0; frame < 100000 && !watch.Finished(); ++frame) {
        watch.Advance(16);
        watchMs += 16 * watch.Speed();
        const auto& taps = watch.Record().taps;
        if (watch.TapsMade() > 0) {
            EXPECT_LE(taps[watch.TapsMade() - 1].ms, watchMs);
        }
        if (watch.TapsMade() < taps.size()) {
            EXPECT_GT(taps[watch.TapsMade()].ms, watchMs);
        }
    }
    return watchMs;
}

TEST(WatchedPlay, AKeptPlayIsPlayedAgainToItsScoreAtEachSpeed) {
    const struct {
        const char* mode;
        std::vector<std::string> boosters;
        std::int32_t speed;
    } cases[] = {
        {"Classic", {}, 1},
        {"Classic", {"Extra Time", "Head Start"}, 4},
        {"Survival", {"Extra Life"}, 4},
    };
    for (const auto& c : cases) {
        const auto record = PlayWell(c.mode, 77, 350, 60, c.boosters);
        auto opened = WatchedPlay::Open(protocol::WritePlayRecordText(record));
        ASSERT_NE(opened.play, nullptr) << c.mode << ": " << opened.refusal;
        auto& watch = *opened.play;
        watch.SetSpeed(c.speed);
        EXPECT_EQ(watch.TapsMade(), 0U);
        const auto endedAt = WatchToTheEnd(watch);
        EXPECT_TRUE(watch.Finished());
        EXPECT_EQ(watch.TapsMade(), record.taps.size()) << c.mode;
        EXPECT_EQ(watch.Score(), record.score) << c.mode;
        EXPECT_LE(endedAt, record.taps.back().ms + WatchedPlay::HoldMs + 16 * c.speed);
    }
}

TEST(WatchedPlay, ARecordThatDoesNotReadOrReplayIsRefusedWithItsReason) {
    const auto honest = PlayWell("Classic", 5, 300, 30);
    const struct {
        const char* what;
        std::function<std::string()> text;
        const char* reason;
    } cases[] = {
        {"not JSON", [] { return std::string("{\"version\":"); }, ""},
        {"a claimed score",
         [&] {
             auto forged = honest;
             forged.score += 2;
             return protocol::WritePlayRecordText(forged);
         },
         "replays to"},
        {"an unknown mode",
         [&] {
             auto forged = honest;
             forged.mode = "Endless";
             return protocol::WritePlayRecordText(forged);
         },
         "Endless"},
        {"a tap beside the tiles",
         [&] {
             auto forged = honest;
             forged.taps[1].place = 8;
             return protocol::WritePlayRecordText(forged);
         },
         "on no tile"},
    };
    for (const auto& c : cases) {
        const auto opened = WatchedPlay::Open(c.text());
        EXPECT_EQ(opened.play, nullptr) << c.what;
        EXPECT_FALSE(opened.refusal.empty()) << c.what;
        EXPECT_NE(opened.refusal.find(c.reason), std::string::npos) << c.what << ": " << opened.refusal;
    }
}

} // namespace
} // namespace zeroin::testing
