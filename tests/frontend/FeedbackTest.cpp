#include "modes/BoosterData.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/device/Haptics.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"
#include "skins/GameSkinScriptable.hpp"
#include "tests/frontend/FrontEndFixture.hpp"
#include "ui/PlayFeedbackUiController.hpp"

#include <cmath>

namespace zeroin::testing {
namespace {

// What the screens show of each outcome and state, read from the drawing and from the pixels.
class FeedbackTest : public FrontEndFixture {
protected:
    // GoogleTest skips the test body when a fatal assertion fails in here, so each body can rely
    // on a dealt set.
    FeedbackTest() { ToGameMenu(); }

    const std::string& TextOf(const std::string& path) { return Get<platform::Text>(path).GetText(); }

    // All three limits matter: white also has a high red value, but its green of 255 rules it out.
    static bool Reddish(const Rgb& p) { return p.r > 150 && p.g < 90 && p.b < 100; }

    int CountIn(const std::filesystem::path& png, const std::string& path, bool (*test)(const Rgb&)) {
        const auto pixels = PixelsIn(png, path);
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), test));
    }

    // The relative luminance of WCAG, from 0 for black to 1 for white. The channels must be made
    // linear before they are weighted.
    static double Luminance(const Rgb& p) {
        const auto channel = [](int v) {
            const double c = v / 255.0;
            // Channels up to 10 take the straight branch (10 / 255 is 0.0392), brighter ones the
            // power curve.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(p.r) + 0.7152 * channel(p.g) + 0.0722 * channel(p.b);
    }

    static double Contrast(const Rgb& a, const Rgb& b) {
        const double la = Luminance(a);
        const double lb = Luminance(b);
        // The order of the colours does not matter. The 0.05 keeps the divisor above zero: black
        // on white gives 1.05 / 0.05 = 21, equal colours give 1.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    static Rgb Commonest(const std::vector<Rgb>& pixels) {
        std::vector<std::pair<Rgb, int>> counts;
        for (const auto& p : pixels) {
            auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == p; });
            at == counts.end() ? counts.push_back({p, 1}) : void(++at->second);
        }
        return std::max_element(counts.begin(), counts.end(),
                                [](auto& a, auto& b) { return a.second < b.second; })
            ->first;
    }

    // The contrast of the clock's text against its plate, from the screenshot: the plate is the most
    // common colour in the clock's inner square, the text the pixel that differs most from it.
    // A second life, bought before a fresh play, keeps it going after an overshoot.
    void BuyASecondLife() {
        dynamic_cast<GameModeScriptable*>(game->GameMode.Value())
            ->AddBoosters(assets.Find<BoosterData>("Extra Life"));
        game->GameState.SetValue(GameStateType::GameMenu);
        Frames(2);
        ASSERT_EQ(game->LifeCount, 2);
    }

    // The contrast of the clock's text against its plate, from the screenshot: the plate is the most
    // common colour in the clock's inner square, the text the pixel that differs most from it.
    double TimerContrast(const std::filesystem::path& png) {
        const auto pixels = PixelsIn(png, "Game/PlayArea/TimerValue");
        // PixelsIn returns a flat list without a width, so the side is taken from the count: 2500
        // pixels make a side of 50. This holds only while the clock's rectangle is square.
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(pixels.size()))));
        std::vector<std::pair<Rgb, int>> counts;
        std::vector<Rgb> inner;
        // The middle four tenths each way: a side of 50 gives rows and columns 15 to 34.
        for (int y = side * 3 / 10; y < side * 7 / 10; ++y) {
            for (int x = side * 3 / 10; x < side * 7 / 10; ++x) {
                inner.push_back(pixels[static_cast<std::size_t>(y * side + x)]);
            }
        }
        for (const auto& p : inner) {
            auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == p; });
            // The cast gives both branches the type void, as push_back returns nothing.
            at == counts.end() ? counts.push_back({p, 1}) : void(++at->second);
        }
        const Rgb plate = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first;
        double best = 1.0;
        for (const auto& p : inner) {
            // Taking the largest contrast keeps smoothed glyph edges, which blend text and plate,
            // from lowering the result.
            best = std::max(best, Contrast(p, plate));
        }
        return best;
    }
};

TEST_F(FeedbackTest, AnOvershootShowsItsRedRemainderShakingOverTheNextDeal) {
    BuyASecondLife();
    int small = 0;
    while (TileNumber(small) >= game->TargetNumber.Value()) {
        ++small;
    }
    Tap(Tile(small));
    ASSERT_EQ(game->GameState.Value(), GameStateType::Game);
    Overshoot();
    ASSERT_EQ(game->GameState.Value(), GameStateType::Game) << "a life was left";
    const int target = std::stoi(TextOf("Game/PlayArea/Target/Number"));
    EXPECT_GT(target, 0) << "the next set is dealt at once";
    EXPECT_LT(std::stoi(TextOf("Game/Feedback/Overshoot/Number")), 0);
    EXPECT_TRUE(Shown("Game/Feedback/Overshoot"));
    const auto png = Screenshot("feedback-overshoot");
    const auto& overshoot = Object("Game/Feedback/Overshoot");
    EXPECT_GT(CountIn(png, "Game/Feedback/Overshoot", Reddish),
              static_cast<int>(PixelsIn(png, "Game/Feedback/Overshoot").size()) / 2);

    // It shakes, settles where it was authored, and fades away.
    const float authored = 110.0F;
    float widest = 0.0F;
    for (int i = 0; i < 20; ++i) {
        widest = std::max(widest,
                          std::abs(overshoot.GetComponent<platform::RectTransform>()->Local().x - authored));
        Frames(1);
    }
    EXPECT_GT(widest, 2.0F);
    Run(1.0F);
    EXPECT_FALSE(Drawn("Game/Feedback/Overshoot").has_value());
    EXPECT_EQ(overshoot.GetComponent<platform::RectTransform>()->Local().x, authored);
}

// With reduced motion the overshoot and the lost life stand still at full strength for their time and
// then go in one frame: no shake, no drop, no fade.
TEST_F(FeedbackTest, ReducedMotionTurnsTheShakeAndTheFadesIntoCuts) {
    settings->IsReducedMotion.SetValue(true);
    BuyASecondLife();
    int small = 0;
    while (TileNumber(small) >= game->TargetNumber.Value()) {
        ++small;
    }
    Tap(Tile(small));
    Overshoot();
    ASSERT_EQ(game->GameState.Value(), GameStateType::Game);
    const auto& overshoot = Object("Game/Feedback/Overshoot");
    const auto& lifeLost = Object("Game/Feedback/LifeLost");
    const auto authored = overshoot.GetComponent<platform::RectTransform>()->Local();
    const auto lifeAuthored = lifeLost.GetComponent<platform::RectTransform>()->Local();
    int shown = 0;
    int cuts = 0;
    float last = 1.0F;
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        const float alpha = overshoot.GetComponent<platform::CanvasGroup>()->Alpha();
        EXPECT_TRUE(alpha == 0.0F || alpha == 1.0F) << "frame " << frame << ": " << alpha;
        const float lifeAlpha = lifeLost.GetComponent<platform::CanvasGroup>()->Alpha();
        EXPECT_TRUE(lifeAlpha == 0.0F || lifeAlpha == 1.0F) << "frame " << frame << ": " << lifeAlpha;
        EXPECT_EQ(overshoot.GetComponent<platform::RectTransform>()->Local(), authored) << "frame " << frame;
        EXPECT_EQ(lifeLost.GetComponent<platform::RectTransform>()->Local(), lifeAuthored)
            << "frame " << frame;
        shown += alpha == 1.0F ? 1 : 0;
        cuts += alpha != last ? 1 : 0;
        last = alpha;
    }
    EXPECT_GT(shown, 20) << "the remainder still stands long enough to read";
    EXPECT_EQ(cuts, 1) << "shown, then gone";
}

// A completed set and a lost life buzz a phone, with the sound; with the sound off nothing buzzes.
TEST_F(FeedbackTest, ASetAndALostLifeBuzzOnlyWithTheSoundOn) {
    auto recorder = std::make_unique<platform::RecordingHaptics>();
    const auto& buzzes = recorder->Patterns();
    engine.GetApplication().SetHaptics(std::move(recorder));
    const std::vector<std::int32_t> set(PlayFeedbackUiController::SetCompletedBuzz.begin(),
                                        PlayFeedbackUiController::SetCompletedBuzz.end());
    const std::vector<std::int32_t> life(PlayFeedbackUiController::LifeLostBuzz.begin(),
                                         PlayFeedbackUiController::LifeLostBuzz.end());
    for (const bool soundOn : {true, false}) {
        settings->IsAudioOn.SetValue(soundOn);
        BuyASecondLife();
        const auto before = buzzes.size();
        for (const int tile : Solution()) {
            Tap(Tile(tile));
        }
        Frames(1);
        Overshoot();
        Frames(1);
        ASSERT_EQ(game->GameState.Value(), GameStateType::Game);
        const std::vector<std::vector<std::int32_t>> expected =
            soundOn ? std::vector<std::vector<std::int32_t>>{set, life}
                    : std::vector<std::vector<std::int32_t>>{};
        EXPECT_EQ(std::vector<std::vector<std::int32_t>>(buzzes.begin() + static_cast<std::ptrdiff_t>(before),
                                                         buzzes.end()),
                  expected)
            << "sound " << soundOn;
    }
}

TEST_F(FeedbackTest, TheLastOvershootReadsOnThePlateBeforeTheResultsTakeOver) {
    Overshoot();
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results) << "the state changes at once";
    EXPECT_LT(std::stoi(TextOf("Game/PlayArea/Target/Number")), 0) << "no set is dealt after the last life";
    EXPECT_EQ(TextOf("Game/Feedback/Overshoot/Number"), TextOf("Game/PlayArea/Target/Number"));
    const std::string plate = "Game/PlayArea/Target";
    const int plateSize = static_cast<int>(PixelsIn(Screenshot("overshoot-last-0"), plate).size());

    // Shots through the read time: the red remainder on the plate, no results yet, and no tap through them.
    const std::string shots[] = {"overshoot-last-1", "overshoot-last-2", "overshoot-last-3"};
    for (const auto& shot : shots) {
        const auto png = Screenshot(shot);
        EXPECT_GT(CountIn(png, plate, Reddish), plateSize / 2) << shot;
        EXPECT_FALSE(Drawn("Game/Results").has_value()) << shot;
        Frames(10);
    }
    const auto& heart = Get<platform::UiImage>("Game/PlayArea/LifeIcon").GetColor();
    EXPECT_LT(heart.g, 0.8F) << "the heart turns red";
    Tap("Game/Results/Continue");
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results) << "a screen not yet drawn takes no tap";

    // Then the results, with nothing of the play over them.
    Run(static_cast<float>(PlayFeedbackUiController::ReadSeconds));
    EXPECT_TRUE(Shown("Game/Results"));
    const auto results = Screenshot("overshoot-results");
    for (const char* overlay :
         {"Game/Feedback/Overshoot", "Game/Feedback/LifeLost", "Game/Feedback/Points"}) {
        EXPECT_FALSE(Drawn(overlay).has_value()) << overlay;
    }
    EXPECT_EQ(CountIn(results, "Game/Feedback/Overshoot", Reddish), 0);
    Run(1.0F);
    EXPECT_EQ(Get<platform::UiImage>("Game/PlayArea/LifeIcon").GetColor(), (platform::Color{1, 1, 1, 1}));
}

TEST_F(FeedbackTest, AResultsScreenAfterTheClockOrRestartIsNotHeldBack) {
    Tap(Tile(0));
    Tap("Game/InGame/Restart");
    Run(platform::UiElement::AnimationSeconds + 2 * Frame);
    EXPECT_TRUE(Shown("Game/Results"));
}

TEST_F(FeedbackTest, ACompletedSetPopsItsPointsAndTheCaptionFollowsTheRemainder) {
    EXPECT_EQ(TextOf("Game/PlayArea/Target/Caption"), "TARGET");
    const auto tiles = Solution();
    // With a single tile the first tap would complete the set, and the caption would have no
    // remainder to announce.
    ASSERT_GE(tiles.size(), 2U);
    Tap(Tile(tiles[0]));
    EXPECT_EQ(TextOf("Game/PlayArea/Target/Caption"), "LEFT");
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        Tap(Tile(tiles[i]));
    }
    Frames(1);
    // This is the first set of the play, so its points equal the whole score.
    EXPECT_EQ(TextOf("Game/Feedback/Points/Text"), "+" + std::to_string(game->Score));
    EXPECT_TRUE(Shown("Game/Feedback/Points"));
    EXPECT_EQ(TextOf("Game/PlayArea/Target/Caption"), "TARGET") << "a new set is dealt";
    // A flat plate has one colour. Text on it adds its own and the blends along its edges, so more
    // than two means that glyphs were drawn.
    EXPECT_GT(ColoursIn(Screenshot("feedback-points"), "Game/Feedback/Points"), 2);
    Run(1.0F);
    EXPECT_FALSE(Drawn("Game/Feedback/Points").has_value());
}

// In Survival, whose clock a completed set refills: the play runs on its own clock down to the warning.
TEST_F(FeedbackTest, TheClockTurnsRedUnderItsWarningTimeOnAPlateThatKeepsItReadable) {
    // A fixed deal whose solution takes more than one tile, so the play starts without ending the set.
    platform::EngineContext::Current().RandomSource().Seed(7);
    auto* survival = assets.Find<GameModeScriptable>("Survival");
    game->GameMode.SetValue(survival);
    Frames(2);
    const auto solution = Solution();
    ASSERT_GE(solution.size(), 2U);
    Tap(Tile(solution[0]));
    const auto calm = Screenshot("timer");
    EXPECT_EQ(CountIn(calm, "Game/PlayArea/TimerValue", Reddish), 0);
    EXPECT_GE(TimerContrast(calm), 4.5);

    RunClock(survival->PlayTimeLength - survival->TimeBombStartTime + 0.5F);
    ASSERT_EQ(game->GameState.Value(), GameStateType::Game);
    ASSERT_TRUE(game->IsRunningOutOfTime);
    const auto late = Screenshot("timer-running-out");
    EXPECT_GT(CountIn(late, "Game/PlayArea/TimerValue", Reddish), 20);
    EXPECT_GE(TimerContrast(late), 4.5);

    // The refill of a completed set: the flag stays up until the next play, the red goes.
    for (std::size_t i = 1; i < solution.size(); ++i) {
        Tap(Tile(solution[i]));
    }
    Frames(2);
    EXPECT_GT(game->TimerValue, survival->TimeBombStartTime);
    ASSERT_TRUE(game->IsRunningOutOfTime);
    EXPECT_EQ(CountIn(Screenshot("timer-refilled"), "Game/PlayArea/TimerValue", Reddish), 0);
}

TEST_F(FeedbackTest, ControlsThatRefuseTapsLookDisabledAndATapPressesAButton) {
    const auto menu = Screenshot("mode-button-open");
    EXPECT_FALSE(Drawn("Game/PlayArea/ModeChanger")->disabled);
    Tap(Tile(0));
    EXPECT_TRUE(Drawn("Game/PlayArea/ModeChanger")->disabled) << "no mode change during a play";
    const auto playing = Screenshot("mode-button-refusing");
    EXPECT_NE(PixelsIn(menu, "Game/PlayArea/ModeChanger/Label"),
              PixelsIn(playing, "Game/PlayArea/ModeChanger/Label"));

    Tap("Game/InGame/Restart");
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::Results);
    const int price = game->GameMode.Value()->AvailableBoosters.front()->Price;
    const std::string buy = "Game/Results/Booster1/Buy";
    game->AccumulatedScore = price;
    Frames(1);
    EXPECT_TRUE(Drawn(buy)->disabled) << "equal is not enough";
    const auto poor = Screenshot("buy-refusing");
    game->AccumulatedScore = price + 1;
    Frames(1);
    EXPECT_FALSE(Drawn(buy)->disabled);
    const auto rich = Screenshot("buy-open");
    // Its fill, the commonest colour on it: the edge and the label of a refusing button stay bright.
    const auto brightness = [&](const std::filesystem::path& png) {
        const Rgb fill = Commonest(PixelsIn(png, buy));
        return fill.r + fill.g + fill.b;
    };
    EXPECT_LT(brightness(poor) * 10, brightness(rich) * 8) << "the refusing button is clearly darker";

    Tap(buy);
    EXPECT_GT(Drawn(buy)->pressed, 0.0F) << "just tapped";
    Run(0.5F);
    EXPECT_EQ(Drawn("Game/Results/Continue")->pressed, 0.0F);
}

TEST_F(FeedbackTest, ABuyButtonThatIsOffStaysAReadableButtonOnEverySkin) {
    Tap(Tile(0));
    Tap("Game/InGame/Restart");
    Frames(20);
    const std::string row = "Game/Results/Booster1";
    const std::string buy = row + "/Buy";
    game->AccumulatedScore = game->GameMode.Value()->AvailableBoosters.front()->Price;
    for (auto* skin : settings->GameSkins) {
        game->GameSkin.SetValue(skin);
        Frames(20);
        ASSERT_TRUE(Drawn(buy)->disabled);
        EXPECT_EQ(Get<platform::Text>(buy + "/Label").GetText(), "NEED 1")
            << "why it is off: one point short";
        const auto png = Screenshot("buy-refusing-" + skin->Name());
        const auto button = PixelsIn(png, buy);
        const auto rect = frontEnd->Renderer().Canvas().ToPixels(platform::UiTree::ScreenRect(Object(buy)));
        const auto width =
            static_cast<std::size_t>(static_cast<int>(rect.x + rect.w) - static_cast<int>(rect.x));
        // The second pixel row lies on the edge; the row's own fill is the commonest colour around it.
        const std::vector<Rgb> edge(button.begin() + static_cast<long>(width),
                                    button.begin() + static_cast<long>(2 * width));
        EXPECT_GE(Contrast(Commonest(edge), Commonest(PixelsIn(png, row))), 3.0) << skin->Name();
        const Rgb fill = Commonest(button);
        double label = 1.0;
        for (const auto& p : PixelsIn(png, buy + "/Label")) {
            label = std::max(label, Contrast(p, fill));
        }
        EXPECT_GE(label, 4.5) << skin->Name();
    }
}

TEST_F(FeedbackTest, ANewBestIsCelebratedOnceAndTheShopSaysWhatEachBoosterDoes) {
    // The solution is worked out once, before the first tap. It could not be read again midway, as
    // each tap changes the target on screen.
    for (int i : Solution()) {
        Tap(Tile(i));
    }
    const int score = game->Score;
    ASSERT_GT(score, 0);
    Tap("Game/InGame/Restart");
    Frames(20);
    EXPECT_EQ(TextOf("Game/Results/Score"), "SCORE " + std::to_string(score));
    EXPECT_TRUE(Shown("Game/Results/NewBest"));
    // The old best is 0 because the fixture gives each test an empty data folder of its own. A
    // score of 12 reads "0 → 12".
    EXPECT_EQ(TextOf("Game/Results/NewBest/Text"), "NEW BEST!  0 \u2192 " + std::to_string(score));
    const auto png = Screenshot("results-new-best");
    EXPECT_GT(ColoursIn(png, "Game/Results/NewBest"), 2);
    const auto& boosters = game->GameMode.Value()->AvailableBoosters;
    for (std::size_t i = 0; i < boosters.size(); ++i) {
        const auto row = "Game/Results/Booster" + std::to_string(i + 1);
        EXPECT_FALSE(boosters[i]->Description.empty()) << boosters[i]->Name();
        EXPECT_EQ(TextOf(row + "/Description"), boosters[i]->Description);
        EXPECT_GT(ColoursIn(png, row + "/Description"), 2) << row;
    }

    // The next play does not beat it: no banner.
    Tap("Game/Results/Continue");
    // The menu returns only after the splash screen, so the wait follows its configured length
    // plus half a second.
    Run(settings->SplashScreenShowLength + 0.5F);
    ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    Tap(Tile(0));
    Tap("Game/InGame/Restart");
    Frames(20);
    EXPECT_FALSE(Drawn("Game/Results/NewBest").has_value());
}

TEST_F(FeedbackTest, TheBackKeyGoesToTheHouseAdFirst) {
    Tap(Tile(0));
    Tap("Game/InGame/Restart");
    // At zero, the one play just ended is enough for the Watch button to bring up the ad.
    settings->RuntimeLoseCountToEnableAds = 0;
    Frames(20);
    Tap("Game/Results/Booster1/Watch");
    Run(0.5F);
    ASSERT_TRUE(Shown("Game/HouseAd"));
    EXPECT_TRUE(platform::UiInput::Back()) << "taken by the ad";
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results) << "CONTINUE was not pressed";
    EXPECT_TRUE(Shown("Game/HouseAd"));
    // The ad has then been up for about 2.3 seconds: 0.5, twenty frames and 1.5. The first press
    // of the back key came after 0.5, when it could not be closed yet.
    Run(1.5F);
    platform::UiInput::Back();
    Frames(20);
    EXPECT_FALSE(Shown("Game/HouseAd")) << "once closable, the back key closes it";
    EXPECT_EQ(game->GameState.Value(), GameStateType::Results);
    EXPECT_EQ(game->GameMode.Value()->BoostersInEffectCount(), 0) << "closed early, no reward";
}

TEST_F(FeedbackTest, CharactersTheMainFontLacksAreDrawnWithAFontOfTheSystem) {
    const std::string caption = "Game/PlayArea/Target/Caption";
    Get<platform::Text>(caption).SetText("\u82b1");
    const auto first = PixelsIn(Screenshot("glyph-hana"), caption);
    Get<platform::Text>(caption).SetText("\u5b50");
    const auto second = PixelsIn(Screenshot("glyph-ko"), caption);
    EXPECT_NE(first, second) << "two glyphs, not the same missing-glyph box twice";
    const auto& measure = platform::Text::Measure();
    // Both texts share "Hana ", so the difference is the width of the two characters. At size 15
    // they take about 30 units, and asking for more than 15 leaves room for the font.
    EXPECT_GT(measure("Hana \u82b1\u5b50", 15.0F, false), measure("Hana ", 15.0F, false) + 15.0F);
}

TEST_F(FeedbackTest, AShowingSpriteIsRasterisedOnceAtItsSettledSize) {
    auto& probe = engine.CreateObject("Probe");
    probe.AddComponent<platform::RectTransform>(platform::Rect{100, 100, 120, 120});
    auto& element = probe.AddComponent<platform::UiElement>("Probe", "Test", false);
    auto& image = probe.AddComponent<platform::UiImage>();
    const std::string sprite = "sprites/ui/app-icon.svg";
    image.SetSprite(sprite);
    image.SetPreserveAspect(true);
    // Only the difference counts, since the sprite may have been rasterised before this test shows
    // it.
    const auto before = frontEnd->Renderer().Rasterisations(sprite);
    element.Show(false);
    Frames(20);
    ASSERT_TRUE(Shown("Probe"));
    EXPECT_EQ(frontEnd->Renderer().Rasterisations(sprite) - before, 1U)
        << "the show animation scales one texture";
}

TEST_F(FeedbackTest, EveryCreditsLineFitsItsSlotOnOneLine) {
    Tap("Game/GameMenu/Settings");
    Frames(20);
    const auto& names = settings->CreditsNames;
    // This also proves that the list is not empty, without which the loop below would check
    // nothing.
    EXPECT_NE(std::find(names.begin(), names.end(), "Made by the Zero In team"), names.end());
    // Five names to a page: 12 names give pages 0, 1 and 2.
    for (std::size_t page = 0; page * 5 < names.size(); ++page) {
        for (int slot = 1; slot <= 5; ++slot) {
            const auto path = "Game/MainMenu/Name" + std::to_string(slot);
            const auto pieces = Get<platform::Text>(path).Layout();
            // At most one piece, not exactly one, so that a slot left empty on the last page
            // passes.
            EXPECT_LE(pieces.size(), 1U) << TextOf(path);
        }
        Tap("Game/MainMenu/NextCredits");
    }
}

} // namespace
} // namespace zeroin::testing
