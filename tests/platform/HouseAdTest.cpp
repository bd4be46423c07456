/*
 * Runs the house ad frame by frame and checks how a viewing ends, with one result for each, and
 * what the ad reports while it runs. Show starts a viewing, Update moves its time on, and Close
 * asks for an early end. The ad must be ready again once its result is in.
 */
#include "platform/device/HouseAd.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace zeroin::platform {
namespace {

// A quarter is exact in binary, so frame times add up without rounding error: 16 frames are
// exactly 4 seconds.
constexpr float Frame = 0.25F;

struct Viewing {
    const char* name;
    std::optional<HouseAdContent> content;
    // Frames watched before the close button is pressed; none: watched to the end.
    std::optional<int> closeAfterFrames;
    ShowResult expected;
};

class HouseAdViewings : public ::testing::TestWithParam<Viewing> {};

TEST_P(HouseAdViewings, EndWithTheirResult) {
    const auto& viewing = GetParam();
    HouseAd ad(viewing.content);
    std::vector<ShowResult> results;
    ASSERT_TRUE(ad.IsReady("rewardedVideo"));
    ad.Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    // The loop stops at the first result. The limit of 100 frames, 25 seconds of ad time, makes an
    // ad that never ends fail the test and not hang it.
    for (int frame = 0; frame < 100 && results.empty(); ++frame) {
        // Close comes before the frame's Update. At frame 8 the ad has run 2 seconds, past the 1
        // second after which it can be closed; at frame 1 it has run only 0.25.
        if (viewing.closeAfterFrames && frame == *viewing.closeAfterFrames) {
            ad.Close();
        }
        ad.Update(Frame);
    }
    EXPECT_EQ(results, std::vector<ShowResult>{viewing.expected});
    EXPECT_FALSE(ad.IsRunning());
    EXPECT_TRUE(ad.IsReady("rewardedVideo"));
}

HouseAdContent FourSecondsClosableAfterOne() {
    HouseAdContent content;
    content.seconds = 4.0F;
    content.closableAfterSeconds = 1.0F;
    return content;
}

INSTANTIATE_TEST_SUITE_P(
    HouseAd, HouseAdViewings,
    ::testing::Values(
        Viewing{"WatchedToTheEnd", FourSecondsClosableAfterOne(), std::nullopt, ShowResult::Finished},
        Viewing{"ClosedEarly", FourSecondsClosableAfterOne(), 8, ShowResult::Skipped},
        // Pressed before the button shows: ignored, so the ad runs on to its end.
        Viewing{"CloseBeforeTheButtonShows", FourSecondsClosableAfterOne(), 1, ShowResult::Finished},
        Viewing{"NoContent", std::nullopt, std::nullopt, ShowResult::Failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HouseAd, CountsDownWhileItRunsAndIsNotReadyAgainUntilItEnds) {
    HouseAd ad(FourSecondsClosableAfterOne());
    // Showing without a result handler is allowed. The test stops after 1 of the 4 seconds, before
    // a result is due.
    ad.Show("rewardedVideo", nullptr);
    EXPECT_TRUE(ad.IsRunning());
    EXPECT_FALSE(ad.IsReady("rewardedVideo"));
    EXPECT_FLOAT_EQ(ad.SecondsLeft(), 4.0F);
    EXPECT_FALSE(ad.IsClosable());
    for (int frame = 0; frame < 4; ++frame) {
        ad.Update(Frame);
    }
    EXPECT_FLOAT_EQ(ad.SecondsLeft(), 3.0F);
    // Four frames make exactly 1.0 second, so the limit itself already counts as closable.
    EXPECT_TRUE(ad.IsClosable());
}

} // namespace
} // namespace zeroin::platform
