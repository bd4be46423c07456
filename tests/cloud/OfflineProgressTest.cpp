/*
 * Checks that a hi-score reached while the server is down wins over the older cloud copy.
 * PlayOfflineTo25 builds the shared starting point: 10 on the device and in the cloud, then 25 on
 * the device only, with the server stopped and the offline session still current. One test then
 * relaunches on the same folder and the other continues the same run, and both compare the game,
 * the device file and the cloud.
 */
#include "CloudGameFixture.hpp"

#include <string>

namespace zeroin::testing {
namespace {

constexpr const char* Ann = "ann@example.com";
constexpr const char* Refused = "Cloud data not saved: the cloud copy of GameData has not been loaded yet.";

// A signed-in player who plays on while the service is away: the progress made offline outlives the older
// cloud copy once the service is back.
class OfflineProgress : public CloudGame {
protected:
    void Pause() { session->engine.GetApplication().NotifyPause(true); }
    int DeviceHiScore(const TempFolder& folder) const {
        return platform::ParseJson(folder.Read("GameData.json"))["GameModes"]["Classic"]["HiScore"]
            .get<int>();
    }
    // Each call signs in again through CloudCopy, so the server must be running. An account
    // without a copy gives false rather than an error, which lets StepUntil poll before the first
    // save.
    bool CloudHiScoreIs(int score) {
        const auto copy = CloudCopy(Ann);
        return copy.is_object() && copy["GameModes"]["Classic"]["HiScore"] == score;
    }

    // Registers, reaches 10 online, then plays to 25 on a launch without the service; returns the folder.
    const TempFolder& PlayOfflineTo25() {
        const TempFolder& folder = NewFolder();
        GameSession& online = Launch(folder);
        EXPECT_TRUE(StepUntil([&] { return online.backend->IsAvailable(); }));
        SignIn(Ann, Password, "Ann");
        EXPECT_TRUE(StepUntil([&] { return successes == 1; }));
        online.classic->HiScore = 10;
        online.Step();
        Pause();
        EXPECT_TRUE(StepUntil([&] { return CloudHiScoreIs(10); }));

        StopServer();
        GameSession& offline = Launch(folder);
        EXPECT_TRUE(offline.backend->IsAuthenticated()) << "the session is restored";
        EXPECT_EQ(offline.classic->HiScore, 10) << "from the device, at once";
        // The failed load has to be logged before the score changes, so that the pause below meets
        // a cloud copy known to be unread.
        EXPECT_TRUE(StepUntil([&] { return CountStartingWith(log, "Error loading cloud data: ") >= 1; }));
        offline.classic->HiScore = 25;
        offline.Step();
        Pause();
        EXPECT_EQ(DeviceHiScore(folder), 25);
        EXPECT_EQ(Count(log, Refused), 1) << "the cloud copy was never seen this run";
        return folder;
    }
};

TEST_F(OfflineProgress, TheNextLaunchWithTheServiceKeepsTheOfflineHiScoreEverywhere) {
    const TempFolder& folder = PlayOfflineTo25();
    StartServer();
    GameSession& game = Launch(folder);
    EXPECT_EQ(game.classic->HiScore, 25);
    // No pause precedes this wait in the new launch, so the 25 has to reach the cloud without one.
    ASSERT_TRUE(StepUntil([&] { return CloudHiScoreIs(25); }));
    // Thirty more frames give a late cloud load the chance to put the 10 back.
    game.Step(30);
    EXPECT_EQ(game.classic->HiScore, 25) << "the older cloud copy does not replace it";
    Pause();
    EXPECT_EQ(DeviceHiScore(folder), 25);
    EXPECT_TRUE(CloudHiScoreIs(25));
}

TEST_F(OfflineProgress, TheSameRunSendsTheOfflineHiScoreOnceTheServiceIsBack) {
    const TempFolder& folder = PlayOfflineTo25();
    GameSession& game = *session;
    StartServer();
    ASSERT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));
    ASSERT_TRUE(StepUntil([&] { return CloudHiScoreIs(25); }));
    EXPECT_EQ(game.classic->HiScore, 25);

    // The copies agree now, so saves reach the cloud again.
    const int savedBefore = CountStartingWith(log, "Cloud data successfully saved: ");
    game.classic->HiScore = 26;
    game.Step();
    Pause();
    ASSERT_TRUE(
        StepUntil([&] { return CountStartingWith(log, "Cloud data successfully saved: ") > savedBefore; }));
    // Still the one refusal from the offline pause: saving 26 added no second.
    EXPECT_EQ(Count(log, Refused), 1);
    EXPECT_EQ(DeviceHiScore(folder), 26);
    EXPECT_TRUE(CloudHiScoreIs(26));
}

} // namespace
} // namespace zeroin::testing
