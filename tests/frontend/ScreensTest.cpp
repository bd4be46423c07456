#include "app/ShareNoticeView.hpp"
#include "modes/BoosterData.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"
#include "skins/GameSkinScriptable.hpp"
#include "tests/frontend/FrontEndFixture.hpp"
#include "ui/PlayFeedbackUiController.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

namespace zeroin::testing {
namespace {

using ScreensTest = FrontEndFixture;

TEST_F(ScreensTest, FirstLaunchGoesToTheTutorialAndBackToTheGameMenu) {
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Tutorial);
    EXPECT_TRUE(Shown("Game/Tutorial/Rules"));
    // More than two colours in the area mean that something is drawn over a plain ground there,
    // which Shown, given no picture, does not tell.
    EXPECT_GT(ColoursIn(Screenshot("tutorial"), "Game/Tutorial/Rules"), 2);
    // Cleared while the tutorial is still on screen, so a player who quits here is not sent
    // through it again.
    EXPECT_FALSE(settings->IsNewPlayer);

    Tap("Game/Tutorial/Back");
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    const auto png = Screenshot("game-menu");
    for (const char* path : {"Game/PlayArea/Target", "Game/PlayArea/Tile1", "Game/PlayArea/ModeChanger"}) {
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
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results);
    // The results come once the remainder has been read on the plate.
    Run(static_cast<float>(PlayFeedbackUiController::ReadSeconds) + platform::UiElement::AnimationSeconds);
    const auto results = Screenshot("results");
    for (const char* path : {"Game/Results/Title", "Game/Results/Booster1/Buy", "Game/Results/Continue"}) {
        EXPECT_TRUE(Shown(path)) << path;
        EXPECT_GT(ColoursIn(results, path), 2) << path;
    }
}

TEST_F(ScreensTest, ABoosterIsBoughtAndTheSplashShowsATipBeforeTheGameMenu) {
    ToResults();
    auto* mode = game->GameMode.Value();
    const auto* booster = mode->AvailableBoosters.front();
    // Leaves exactly 10 points after the purchase: with a price of 50 the player would start at
    // 60. The second tap is refused as long as the price is above 10.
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

    // Half a second more than the splash lasts, so that its time has run out.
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
    // The first tile starts a play, after which the same button must do nothing. If it still
    // worked, the mode would move on from modes[1].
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
    // The steps below rely on exactly three skins: Prev from 0 wraps to 2, and two Next steps go
    // 2, 0, 1.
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
    // The icon belongs to the game menu, not to the screen that is open, so this shows that a skin
    // change reaches another screen too.
    EXPECT_EQ(Get<platform::UiImage>("Game/GameMenu/Share/Icon").Sprite(), skins[1]->ShareSprite);

    platform::UiInput::Back();
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu) << "the back key leaves the skins menu";
}

} // namespace
} // namespace zeroin::testing

namespace zeroin::testing {
namespace {

class MenusTest : public FrontEndFixture {
protected:
    MenusTest() {
        engine.GetApplication().SetUrlOpener(std::make_unique<NoViewer>(opened));
        Frames(2);
        Tap("Game/Tutorial/Back");
        Frames(20);
    }

    const std::string& TextOf(const std::string& path) { return Get<platform::Text>(path).GetText(); }

    // A failed ASSERT returns from this helper, not from the test that called it, so the test
    // would go on from the wrong screen.
    void OpenMainMenu() {
        Tap("Game/GameMenu/Settings");
        Frames(20);
        ASSERT_EQ(game->GameState.Value(), GameStateType::MainMenu);
    }

    std::vector<std::string> opened;
};

TEST_F(MenusTest, TheAudioButtonMutesAndUnmutes) {
    OpenMainMenu();
    const auto png = Screenshot("main-menu");
    for (const char* path : {"Game/MainMenu/Title", "Game/MainMenu/Name1"}) {
        EXPECT_TRUE(Shown(path)) << path;
        EXPECT_GT(ColoursIn(png, path), 2) << path;
    }
    auto* skin = game->GameSkin.Value();
    Tap("Game/MainMenu/Audio");
    EXPECT_FALSE(settings->IsAudioOn.Value());
    EXPECT_TRUE(engine.GetAudio().IsMuted());
    EXPECT_EQ(Get<platform::UiImage>("Game/MainMenu/Audio/Icon").Sprite(), skin->AudioOffSprite);
    Tap("Game/MainMenu/Audio");
    EXPECT_FALSE(engine.GetAudio().IsMuted());
    EXPECT_EQ(Get<platform::UiImage>("Game/MainMenu/Audio/Icon").Sprite(), skin->AudioOnSprite);
}

TEST_F(MenusTest, TheSkinnedButtonsShowTheSkinsIcons) {
    const auto menu = Screenshot("game-menu-icons");
    for (const char* name : {"HowToPlay", "Skins", "Settings", "Leaderboards", "Share"}) {
        const auto path = std::string("Game/GameMenu/") + name + "/Icon";
        EXPECT_TRUE(Shown(path)) << path;
        EXPECT_GT(ColoursIn(menu, path), 2) << path;
    }
    OpenMainMenu();
    const auto main = Screenshot("main-menu-icons");
    for (const char* path : {"Game/MainMenu/BackToGame/Icon", "Game/MainMenu/Audio/Icon"}) {
        EXPECT_GT(ColoursIn(main, path), 2) << path;
    }
}

TEST_F(MenusTest, TheCreditsPageThroughBothWays) {
    OpenMainMenu();
    const auto& names = settings->CreditsNames;
    ASSERT_GT(names.size(), 5U) << "the shipped credits fill more than one page";
    EXPECT_EQ(TextOf("Game/MainMenu/Name1"), names[0]);
    Tap("Game/MainMenu/NextCredits");
    EXPECT_EQ(TextOf("Game/MainMenu/Name1"), names[5]);
    Tap("Game/MainMenu/PrevCredits");
    Tap("Game/MainMenu/PrevCredits");
    // A page holds five names, and going back from the first page wraps to the last. With 12 names
    // the last page is 12 / 5 = 2 and begins at names[10]; with 10 names it is page 2 again, which
    // has no names, so the first line is expected to be blank.
    const std::size_t lastPage = names.size() / 5;
    EXPECT_EQ(TextOf("Game/MainMenu/Name1"), lastPage * 5 < names.size() ? names[lastPage * 5] : "");
}

TEST_F(MenusTest, ASignInWithABadAddressSaysSoAndKeepsThePanelOpen) {
    OpenMainMenu();
    EXPECT_EQ(TextOf("Game/MainMenu/Account/Label"), "SIGN IN");
    Tap("Game/MainMenu/Account");
    Frames(20);
    ASSERT_TRUE(Shown("Game/MainMenu/SignIn/Submit"));
    Tap("Game/MainMenu/SignIn/DisplayName");
    platform::UiInput::Type("Ann");
    Tap("Game/MainMenu/SignIn/Email");
    platform::UiInput::Type("ann.example.org");
    Tap("Game/MainMenu/SignIn/Password");
    platform::UiInput::Type("secret");
    EXPECT_EQ(Get<platform::InputField>("Game/MainMenu/SignIn/Password").DisplayText(),
              "\u2022\u2022\u2022\u2022\u2022\u2022");
    Tap("Game/MainMenu/SignIn/Submit");
    Frames(2);
    EXPECT_EQ(TextOf("Game/MainMenu/SignIn/Status"), "EMAIL ADDRESS NOT VALID!");
    const auto png = Screenshot("sign-in");
    EXPECT_TRUE(Shown("Game/MainMenu/SignIn/Status"));
    EXPECT_GT(ColoursIn(png, "Game/MainMenu/SignIn/Status"), 2);
    EXPECT_GT(ColoursIn(png, "Game/MainMenu/SignIn/Password"), 2);

    platform::UiInput::Back();
    Frames(20);
    EXPECT_FALSE(Shown("Game/MainMenu/SignIn"));
    EXPECT_EQ(game->GameState.Value(), GameStateType::MainMenu) << "the back key closed the panel first";
}

TEST_F(MenusTest, TheLeaderboardsAskAPlayerWhoIsNotSignedInToSignIn) {
    Tap("Game/GameMenu/Leaderboards");
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::Leaderboards);
    EXPECT_EQ(TextOf("Game/Leaderboards/Mode"), "Global: " + game->GameMode.Value()->Name());
    const auto png = Screenshot("leaderboards-sign-in");
    EXPECT_TRUE(Shown("Game/Leaderboards/RequiresSignIn/Message"));
    EXPECT_GT(ColoursIn(png, "Game/Leaderboards/RequiresSignIn/Message"), 2);
    Tap("Game/Leaderboards/Back");
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
}

TEST_F(MenusTest, ASignedInPlayerSignsOutAgainAndSeesTheLeaderboardRows) {
    OpenMainMenu();
    Tap("Game/MainMenu/Account");
    Tap("Game/MainMenu/SignIn/DisplayName");
    platform::UiInput::Type("Ann");
    // Moves from the display name to the email field without a tap. No password is entered, and
    // the sign-in is still expected to succeed.
    platform::UiInput::FocusNext();
    platform::UiInput::Type("ann@example.org");
    Tap("Game/MainMenu/SignIn/Submit");
    Frames(20);
    EXPECT_FALSE(Shown("Game/MainMenu/SignIn")) << "a success closes the panel";
    EXPECT_EQ(TextOf("Game/MainMenu/Account/Label"), "SIGN OUT");

    platform::UiInput::Back();
    Frames(20);
    Tap("Game/GameMenu/Leaderboards");
    Frames(20);
    const auto png = Screenshot("leaderboards");
    EXPECT_TRUE(Shown("Game/Leaderboards/Entries/Row1/Name"));
    EXPECT_FALSE(Shown("Game/Leaderboards/Entries/Row3"));
    EXPECT_TRUE(Shown("Game/Leaderboards/Entries/PlayerRow"));
    EXPECT_GT(ColoursIn(png, "Game/Leaderboards/Entries/Row1"), 2);

    Tap("Game/Leaderboards/Back");
    Tap("Game/GameMenu/Settings");
    Tap("Game/MainMenu/Account");
    Frames(20);
    EXPECT_TRUE(Shown("Game/MainMenu/SignOut/Name"));
    EXPECT_EQ(TextOf("Game/MainMenu/SignOut/Name"), "Ann");
    Tap("Game/MainMenu/SignOut/Submit");
    Frames(20);
    EXPECT_FALSE(Shown("Game/MainMenu/SignOut"));
    EXPECT_EQ(TextOf("Game/MainMenu/Account/Label"), "SIGN IN");
}

TEST_F(MenusTest, AHouseAdWatchedToTheEndGrantsABoosterAndOneClosedEarlyDoesNot) {
    Tap("Game/PlayArea/Tile1");
    Tap("Game/InGame/Restart");
    // Set after the play has ended but before the frames that bring up the results, so that the
    // screen offers a video after a single lost play.
    settings->RuntimeLoseCountToEnableAds = 0;
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::Results);
    auto* mode = game->GameMode.Value();
    ASSERT_TRUE(Shown("Game/Results/Booster1/Watch"));
    const int points = game->AccumulatedScore;

    Tap("Game/Results/Booster1/Watch");
    // Two seconds in, the video is still running, so Close counts as giving it up.
    Run(2.0F);
    EXPECT_TRUE(Shown("Game/HouseAd/Countdown"));
    EXPECT_TRUE(Shown("Game/HouseAd/Close"));
    const auto png = Screenshot("house-ad");
    EXPECT_GT(ColoursIn(png, "Game/HouseAd/Title"), 2);
    Tap("Game/HouseAd/Close");
    Frames(20);
    EXPECT_FALSE(Shown("Game/HouseAd"));
    EXPECT_EQ(mode->BoostersInEffectCount(), 0) << "skipped";

    Tap("Game/Results/Booster1/Watch");
    // Nothing is tapped this time: eight seconds are enough for the video to end and close by
    // itself.
    Run(8.0F);
    EXPECT_FALSE(Shown("Game/HouseAd"));
    EXPECT_EQ(mode->BoostersInEffectCount(), 1);
    // One less than the full count, although two videos were started, so the one closed early was
    // not charged for.
    EXPECT_EQ(settings->RuntimeAdsCurrencyCount, settings->AdsCurrencyCountPerEnabled - 1);
    EXPECT_EQ(game->AccumulatedScore, points) << "a video costs no points";
}

TEST_F(MenusTest, ANewPlayersShareInvitesInsteadOfBoastingZero) {
    ASSERT_EQ(game->GameMode.Value()->HiScore, 0);
    Tap("Game/GameMenu/Share");
    const auto& name = game->GameMode.Value()->Name();
    EXPECT_EQ(TextOf("Game/ShareCard/Score"), "Play " + name + " with me!");
    EXPECT_EQ(TextOf("Game/ShareCard/Dare"), "Tap the tiles down to exactly zero.");
    Run(0.2F);
    const auto shared = engine.GetApplication().GetClipboard().Text();
    EXPECT_EQ(shared.rfind("Play " + name + " with me!", 0), 0U) << shared;
    EXPECT_EQ(shared.find(" 0 "), std::string::npos) << shared;
}

TEST_F(MenusTest, SharingCapturesTheScreenAndSaysWhereItWent) {
    game->GameMode.Value()->HiScore = 36;
    Tap("Game/GameMenu/Share");
    EXPECT_TRUE(Shown("Game/ShareCard"));
    EXPECT_EQ(TextOf("Game/ShareCard/Score"), "I got 36 on " + game->GameMode.Value()->Name() + "!")
        << "the picture shows the score the text names";
    Run(0.1F);
    const auto capture = engine.GetApplication().PersistentDataPath() / "screenshot.png";
    ASSERT_TRUE(std::filesystem::exists(capture));
    EXPECT_GT(ColoursIn(capture, "Game/ShareCard/Score"), 2) << "the card is in the picture";
    Run(0.9F);
    EXPECT_FALSE(Shown("Game/ShareCard"));
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], platform::FileUrl(std::filesystem::absolute(capture)));
    EXPECT_TRUE(Shown("Game/ShareNotice/Text"));
    EXPECT_NE(TextOf("Game/ShareNotice/Text").find("clipboard"), std::string::npos);
    EXPECT_EQ(TextOf("Game/ShareNotice/Text").find('/'), std::string::npos) << "no path on screen";
    const auto png = Screenshot("share-notice");
    EXPECT_GT(ColoursIn(png, "Game/ShareNotice/Text"), 2);
    Run(static_cast<float>(ShareNoticeView::ShowSeconds) + 0.5F);
    EXPECT_FALSE(Shown("Game/ShareNotice"));

    // Shown again, the back key dismisses the notice and leaves the game menu where it is.
    Tap("Game/GameMenu/Share");
    Run(1.0F);
    ASSERT_TRUE(Shown("Game/ShareNotice"));
    EXPECT_TRUE(platform::UiInput::Back());
    Frames(20);
    EXPECT_FALSE(Shown("Game/ShareNotice"));
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
}

} // namespace
} // namespace zeroin::testing

namespace zeroin::testing {
namespace {

// Starts from the saves in tests/frontend/data/ReturningPlayerTest.
using ReturningPlayerTest = FrontEndFixture;

TEST_F(ReturningPlayerTest, SkipsTheTutorialAndSeesTheSavedProgressAndSoundSetting) {
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    EXPECT_TRUE(Shown("Game/GameMenu/Share"));
    EXPECT_FALSE(Shown("Game/Tutorial"));
    EXPECT_EQ(Get<platform::Text>("Game/PlayArea/HiScore").GetText(), "7");
    EXPECT_EQ(Get<platform::Text>("Game/PlayArea/AccumulatedScore").GetText(), "40");
    EXPECT_TRUE(engine.GetAudio().IsMuted());

    // Minimising saves; the saved progress is what the screens showed.
    engine.GetApplication().NotifyPause(true);
    // Read straight after the notification with no frame between, so the save has to be finished
    // when NotifyPause returns.
    std::ifstream saved(dataFolder / "GameData.json");
    // The extra brackets around the first argument keep this from being read as the declaration of
    // a function.
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"AccumulatedScore\": 40"), std::string::npos) << text;
}

} // namespace
} // namespace zeroin::testing
