#include "modes/BoosterData.hpp"
#include "modes/GameModeScriptable.hpp"
#include "tests/frontend/LayoutWalk.hpp"

#include <chrono>
#include <thread>

namespace zeroin::testing {
namespace {

class LayoutTest : public LayoutWalk, public ::testing::WithParamInterface<ShapeAndSkin> {
protected:
    // LayoutWalk keeps a reference to the shape. It must therefore come straight from the test
    // parameter, which outlives the fixture, and not from a temporary copy.
    LayoutTest() : LayoutWalk({}, std::get<0>(GetParam()), std::get<1>(GetParam())) {}
};

TEST_P(LayoutTest, EveryScreenOfAPlayReadsWell) {
    StartOnTheSkin();
    Shot("tutorial");
    Tap("Game/Tutorial/Back");
    Settle();
    Shot("game-menu");
    // A life bought for the play, so that its first overshoot leaves one to spare.
    auto* mode = dynamic_cast<GameModeScriptable*>(game->GameMode.Value());
    mode->AddBoosters(assets.Find<BoosterData>("Extra Life"));
    game->GameState.SetValue(GameStateType::GameMenu);
    Settle();
    ASSERT_EQ(game->LifeCount, 2);

    // A completed set pops its points over the next deal.
    for (int i : Solution()) {
        Tap(Tile(i));
    }
    Settle();
    ASSERT_TRUE(Shown("Game/Feedback/Points"));
    Shot("in-game");
    RunClock(mode->PlayTimeLength - mode->TimeBombStartTime + 0.5F);
    ASSERT_TRUE(game->IsRunningOutOfTime);
    Shot("timer-running-out");

    // An overshoot with a life to spare shows its red remainder over the next deal; the last one stays
    // over the results, where the new best and the shop with the video offer open follow.
    Overshoot();
    Settle();
    ASSERT_TRUE(Shown("Game/Feedback/Overshoot"));
    Shot("overshoot");
    settings->RuntimeLoseCountToEnableAds = 0;
    game->AccumulatedScore = game->GameMode.Value()->AvailableBoosters.front()->Price + 1;
    Overshoot();
    ASSERT_EQ(game->GameState.Value(), GameStateType::Results);
    Settle();
    ASSERT_TRUE(Shown("Game/Feedback/Overshoot"));
    Shot("results-last-overshoot");
    Run(1.5F);
    ASSERT_TRUE(Shown("Game/Results/NewBest"));
    Shot("results-new-best");
    ExpectInTheColumnOfTheScores("Game/Results");
    Tap("Game/Results/Booster1/Buy");
    Settle();
    Shot("results-booster-bought");

    Tap("Game/Results/Booster1/Watch");
    Run(2.0F);
    ASSERT_TRUE(Shown("Game/HouseAd/Close"));
    Shot("house-ad");
    Tap("Game/HouseAd/Close");
    Settle();

    Tap("Game/Results/Continue");
    Settle();
    Shot("splash");
    Run(settings->SplashScreenShowLength + 0.5F);
    ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);

    game->GameMode.Value()->HiScore = 36;
    Tap("Game/GameMenu/Share");
    ASSERT_TRUE(Shown("Game/ShareCard"));
    Shot("share-card");
    Run(1.0F);
    ASSERT_TRUE(Shown("Game/ShareNotice"));
    Shot("share-notice");
    // A notice over the play leaves the tiles and the menu bar to be seen.
    for (int i = 0; i < 8; ++i) {
        ExpectApart("Game/ShareNotice", Tile(i));
    }
    ExpectApart("Game/ShareNotice", "Game/GameMenu/Share");
}

TEST_P(LayoutTest, EveryMenuAndSheetReadsWell) {
    StartOnTheSkin();
    Tap("Game/Tutorial/Back");
    Settle();
    Tap("Game/GameMenu/Skins");
    Settle();
    Shot("skins-menu");
    ExpectInTheColumnOfTheScores("Game/SkinsMenu");
    Tap("Game/SkinsMenu/Back");

    Tap("Game/GameMenu/Settings");
    Settle();
    Shot("main-menu");
    Tap("Game/MainMenu/NextCredits");
    Shot("credits-page-2");
    Tap("Game/MainMenu/Account");
    Settle();
    Tap("Game/MainMenu/SignIn/Email");
    // An address without an @ is refused, so the picture shows the sheet with its error message
    // and nobody is signed in yet.
    platform::UiInput::Type("ann.example.org");
    Tap("Game/MainMenu/SignIn/Submit");
    Frames(2);
    Shot("sign-in");
    ExpectMainMenuControlsWhollyCoveredOrClear("Game/MainMenu/SignIn");
    Tap("Game/MainMenu/SignIn/Back");
    Tap("Game/MainMenu/BackToGame");

    Tap("Game/GameMenu/Leaderboards");
    Settle();
    Shot("leaderboards-sign-in");
    Tap("Game/Leaderboards/Back");

    // Signed in with a long two-word name, which the rows must keep to one line.
    Tap("Game/GameMenu/Settings");
    Tap("Game/MainMenu/Account");
    Tap("Game/MainMenu/SignIn/DisplayName");
    platform::UiInput::Type("Annabelle Wolkenstein-Oberhausen");
    Tap("Game/MainMenu/SignIn/Email");
    platform::UiInput::Type("ann@example.org");
    Tap("Game/MainMenu/SignIn/Submit");
    Settle();
    // The same button now opens the sheet for signing out, because a player is signed in.
    Tap("Game/MainMenu/Account");
    Settle();
    ASSERT_TRUE(Shown("Game/MainMenu/SignOut/Name"));
    Shot("account");
    ExpectMainMenuControlsWhollyCoveredOrClear("Game/MainMenu/SignOut");
    Tap("Game/MainMenu/SignOut/Delete");
    Settle();
    Shot("delete-account");
    ExpectMainMenuControlsWhollyCoveredOrClear("Game/MainMenu/DeleteAccount");
    // Cancelling keeps the account, which the player's own row in the leaderboards below depends
    // on.
    Tap("Game/MainMenu/DeleteAccount/Cancel");
    Settle();
    platform::UiInput::Back();
    Settle();
    Tap("Game/MainMenu/BackToGame");
    Tap("Game/GameMenu/Leaderboards");
    Settle();
    ASSERT_TRUE(Shown("Game/Leaderboards/Entries/PlayerRow"));
    Shot("leaderboards");
}

// The shipped cloud backend with no service to reach: a closed port on this machine.
class OfflineLayoutTest : public LayoutWalk, public ::testing::WithParamInterface<ShapeAndSkin> {
protected:
    OfflineLayoutTest()
        : LayoutWalk("http://127.0.0.1:9", std::get<0>(GetParam()), std::get<1>(GetParam())) {}

    // Frames with a short real wait between them, so that the failed connection can be seen.
    bool FramesUntil(const std::string& shown) {
        // Measured in real time, not in frames: a connection takes as long as it takes, however
        // fast the frames run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Shown(shown)) {
            // Gives up with false after 30 seconds, so that the caller's ASSERT ends the test
            // instead of the loop running on.
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_P(OfflineLayoutTest, TheScreensThatNeedTheServiceSaySoReadably) {
    StartOnTheSkin();
    Tap("Game/Tutorial/Back");
    Settle();
    Tap("Game/GameMenu/Settings");
    Tap("Game/MainMenu/Account");
    // The offline note appears only after the connection has failed, so a fixed number of frames
    // would not do here.
    ASSERT_TRUE(FramesUntil("Game/MainMenu/SignIn/Offline"));
    Settle();
    Shot("sign-in-offline");
    Tap("Game/MainMenu/SignIn/Back");
    Tap("Game/MainMenu/BackToGame");
    Tap("Game/GameMenu/Leaderboards");
    Settle();
    ASSERT_TRUE(Shown("Game/Leaderboards/RequiresInternet/Message"));
    Shot("leaderboards-offline");
}

// Three shapes times three skins give nine runs of each test, with names such as Phone_FirstSkin.
// The skin numbers index both the shipped skins and SkinNames, so a further one needs an entry in
// both.
INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest,
                         ::testing::Combine(::testing::ValuesIn(Shapes), ::testing::Values(0U, 1U, 2U)),
                         ShapeAndSkinName);
// The same nine runs offline. Their screens have names of their own, so they do not overwrite the
// pictures of the suite above.
INSTANTIATE_TEST_SUITE_P(Shapes, OfflineLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(Shapes), ::testing::Values(0U, 1U, 2U)),
                         ShapeAndSkinName);

} // namespace
} // namespace zeroin::testing
