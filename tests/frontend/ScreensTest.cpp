#include "tests/frontend/FrontEndFixture.hpp"

namespace zeroin::testing {
namespace {

using ScreensTest = FrontEndFixture;

TEST_F(ScreensTest, FirstLaunchGoesToTheTutorialAndBackToTheGameMenu) {
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Tutorial);
    EXPECT_TRUE(Shown("Game/Tutorial/Rules"));
    const auto png = Screenshot("tutorial");
    EXPECT_GT(ColoursIn(png, "Game/Tutorial/Rules"), 2);
    Tap("Game/Tutorial/Back");
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    EXPECT_TRUE(Shown("Game/GameMenu/Share"));
    Screenshot("game-menu");
}

} // namespace
} // namespace zeroin::testing
