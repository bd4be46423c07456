#include "modes/BoosterData.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/ui/UiImage.hpp"
#include "platform/ui/Text.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace zeroin::testing {
namespace {

class ScreensTest : public FrontEndFixture {
protected:
    // Past the first-run tutorial, on the game menu with a set dealt.
    void ToGameMenu() {
        Frames(2);
        Tap("Game/Tutorial/Back");
        Frames(20);
        ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    }

    std::string Tile(int i) { return "Game/PlayArea/Tile" + std::to_string(i + 1); }
    int TileNumber(int i) { return std::stoi(Get<platform::Text>(Tile(i) + "/Number").GetText()); }

    // The tiles on screen that add up to the target, read off the screen.
    std::vector<int> Solution() {
        const int target = std::stoi(Get<platform::Text>("Game/PlayArea/Target/Number").GetText());
        const int count = static_cast<int>(game->InputNumbers.Value()->size());
        for (int mask = 1; mask < (1 << count); ++mask) {
            std::vector<int> picked;
            int sum = 0;
            for (int i = 0; i < count; ++i) {
                if ((mask & (1 << i)) != 0) {
                    picked.push_back(i);
                    sum += TileNumber(i);
                }
            }
            if (sum == target) {
                return picked;
            }
        }
        ADD_FAILURE() << "no tiles add up to the target";
        return {};
    }

    // Taps the biggest tiles until the target is overshot.
    void Overshoot() {
        std::vector<int> order(game->InputNumbers.Value()->size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return TileNumber(a) > TileNumber(b); });
        for (int i : order) {
            if (game->TargetNumber.Value() < 0) {
                break;
            }
            Tap(Tile(i));
        }
    }
};

TEST_F(ScreensTest, FirstLaunchGoesToTheTutorialAndBackToTheGameMenu) {
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Tutorial);
    EXPECT_TRUE(Shown("Game/Tutorial/Rules"));
    EXPECT_GT(ColoursIn(Screenshot("tutorial"), "Game/Tutorial/Rules"), 2);
    EXPECT_FALSE(settings->IsNewPlayer);

    Tap("Game/Tutorial/Back");
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    const auto png = Screenshot("game-menu");
    for (const char* path : {"Game/GameMenu/HowToPlay", "Game/GameMenu/Share", "Game/PlayArea/Target",
                             "Game/PlayArea/Tile1", "Game/PlayArea/ModeChanger"}) {
        EXPECT_TRUE(Shown(path)) << path;
        EXPECT_GT(ColoursIn(png, path), 2) << path;
    }
    EXPECT_FALSE(Shown("Game/Tutorial"));
}

TEST_F(ScreensTest, TilesCompleteASetThenAnOvershootEndsThePlayInTheResults) {
    ToGameMenu();
    const int lives = game->LifeCount;
    for (int i : Solution()) {
        Tap(Tile(i));
    }
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game);
    EXPECT_GT(game->Score, 0);
    Frames(20);
    EXPECT_TRUE(Shown("Game/InGame/Restart"));
    EXPECT_FALSE(Shown("Game/GameMenu"));
    EXPECT_TRUE(Shown(Tile(0))) << "the next set is dealt on every tile";
    const auto png = Screenshot("in-game");
    EXPECT_EQ(Get<platform::Text>("Game/PlayArea/Score").GetText(), std::to_string(game->Score));
    EXPECT_GT(ColoursIn(png, "Game/PlayArea/Score"), 2);

    ASSERT_EQ(lives, 1);
    Overshoot();
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results);
    const auto results = Screenshot("results");
    for (const char* path : {"Game/Results/Title", "Game/Results/Booster1/Buy", "Game/Results/Continue"}) {
        EXPECT_TRUE(Shown(path)) << path;
        EXPECT_GT(ColoursIn(results, path), 2) << path;
    }
}

TEST_F(ScreensTest, ABoosterIsBoughtAndTheSplashShowsATipBeforeTheGameMenu) {
    ToGameMenu();
    Tap(Tile(0));
    Tap("Game/InGame/Restart");
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::Results);
    auto* mode = game->GameMode.Value();
    const auto* booster = mode->AvailableBoosters.front();
    game->AccumulatedScore = booster->Price + 10;
    Tap("Game/Results/Booster1/Buy");
    EXPECT_EQ(mode->BoostersInEffectCount(), 1);
    EXPECT_EQ(game->AccumulatedScore, 10);
    EXPECT_EQ(Get<platform::Text>("Game/Results/Applied").GetText(), "1");
    Tap("Game/Results/Booster1/Buy");
    EXPECT_EQ(mode->BoostersInEffectCount(), 1) << "10 points do not pay for it";

    Tap("Game/Results/Continue");
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::SplashScreen);
    const auto& tips = settings->TipsText;
    const auto tip = Get<platform::Text>("Game/Splash/Tip").GetText();
    EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << tip;
    const auto png = Screenshot("splash");
    EXPECT_TRUE(Shown("Game/Splash/Tip"));
    EXPECT_GT(ColoursIn(png, "Game/Splash/Tip"), 2);

    Run(settings->SplashScreenShowLength + 0.5F);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    EXPECT_EQ(mode->BoostersInEffectCount(), 0) << "the new play took the booster";
}

TEST_F(ScreensTest, TheModeButtonSwitchesModeOnlyOnTheGameMenu) {
    ToGameMenu();
    const auto& modes = settings->GameModes;
    ASSERT_GE(modes.size(), 2U);
    Tap("Game/PlayArea/ModeChanger");
    EXPECT_EQ(game->GameMode.Value(), modes[1]);
    EXPECT_EQ(Get<platform::Text>("Game/PlayArea/ModeChanger/Label").GetText(), modes[1]->Name());
    Tap(Tile(0));
    Tap("Game/PlayArea/ModeChanger");
    EXPECT_EQ(game->GameMode.Value(), modes[1]) << "a play is running";
}

TEST_F(ScreensTest, SkinsStepBothWaysAndWrapAround) {
    ToGameMenu();
    Tap("Game/GameMenu/Skins");
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::SkinsMenu);
    const auto& skins = settings->GameSkins;
    ASSERT_EQ(skins.size(), 3U);
    const auto name = [&] { return Get<platform::Text>("Game/SkinsMenu/SkinName").GetText(); };
    EXPECT_EQ(name(), skins[0]->Name());
    Tap("Game/SkinsMenu/Prev");
    EXPECT_EQ(game->GameSkin.Value(), skins[2]);
    EXPECT_EQ(name(), skins[2]->Name());
    Tap("Game/SkinsMenu/Next");
    Tap("Game/SkinsMenu/Next");
    EXPECT_EQ(game->GameSkin.Value(), skins[1]);
    const auto png = Screenshot("skins-menu");
    EXPECT_GT(ColoursIn(png, "Game/SkinsMenu/SkinName"), 2);
    EXPECT_EQ(Get<platform::UiImage>("Game/GameMenu/Share/Icon").Sprite(), skins[1]->ShareSprite);

    platform::UiInput::Back();
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu) << "the back key leaves the skins menu";
}

} // namespace
} // namespace zeroin::testing
