#include "ui/GameMenuUiController.hpp"
#include "ui/PlayAreaUiController.hpp"

#include <gtest/gtest.h>

namespace zeroin::testing {
namespace {

TEST(PlayAreaTimerTest, ShowsMinutesAndSecondsOfTheMillisecondRoundedValue) {
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {{75.4F, "01:15"},   {59.9996F, "01:00"}, {-0.5F, "00:00"},   {0.0F, "00:00"},
                 {9.9994F, "00:09"}, {600.0F, "10:00"},   {3600.0F, "00:00"}, {-61.0F, "-01:-01"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlayAreaUiController::FormatTimer(c.seconds), c.shown) << c.seconds;
    }
}

TEST(ShareTextTest, FourLinesWithTheHiScoreAndBothStoreLinks) {
    EXPECT_EQ(GameMenuUiController::ShareText(42, "Classic", "https://play.example", "https://apps.example"),
              "I got 42 on Classic! Think you can beat my score?\n\nPlay Store: https://play.example\n"
              "App Store: https://apps.example");
}

} // namespace
} // namespace zeroin::testing
