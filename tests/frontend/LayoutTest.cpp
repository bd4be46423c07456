#include "platform/ui/UiCanvas.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

namespace zeroin::testing {
namespace {

struct Shape {
    const char* name;
    int width;
    int height;
};

// A 9:16 phone, a tall 9:19.5 one and a wide desktop window.
const Shape Shapes[] = {{"Phone", 360, 640}, {"TallPhone", 360, 780}, {"WideWindow", 960, 540}};

class LayoutTest : public FrontEndFixture, public ::testing::WithParamInterface<Shape> {
protected:
    LayoutTest() : FrontEndFixture({}, GetParam().width, GetParam().height) {}

    // The screen reaches every edge of the window (no letterbox bars of the clear colour), and every
    // control that takes taps keeps 16 reference px from the edges.
    void ExpectFilledAndClearOfTheEdges(const std::string& screen) {
        const auto png = Screenshot(std::string("layout-") + GetParam().name + "-" + screen);
        const auto window = PixelsIn(png, "Game");
        ASSERT_EQ(window.size(), static_cast<std::size_t>(GetParam().width * GetParam().height));
        const Rgb clear{12, 16, 32};
        for (const std::size_t at :
             {std::size_t{0}, static_cast<std::size_t>(GetParam().width - 1),
              window.size() - static_cast<std::size_t>(GetParam().width), window.size() - 1}) {
            EXPECT_FALSE(window[at] == clear) << screen << ": a corner shows the clear colour";
        }
        const auto visible = platform::UiCanvas::VisibleArea();
        constexpr float Margin = 16.0F;
        for (const auto& node : platform::UiTree::Collect()) {
            const auto* button = node.object->GetComponent<platform::Button>();
            if (button == nullptr || !button->AcceptsInput() || node.alpha < 0.99F) {
                continue;
            }
            const auto& r = node.rect;
            EXPECT_GE(r.x - visible.x, Margin - 0.01F) << screen << ": " << node.object->Name();
            EXPECT_GE(r.y - visible.y, Margin - 0.01F) << screen << ": " << node.object->Name();
            EXPECT_GE(visible.x + visible.w - (r.x + r.w), Margin - 0.01F)
                << screen << ": " << node.object->Name();
            EXPECT_GE(visible.y + visible.h - (r.y + r.h), Margin - 0.01F)
                << screen << ": " << node.object->Name();
        }
    }
};

TEST_P(LayoutTest, EveryScreenFillsTheWindowAndKeepsItsControlsOffTheEdges) {
    Frames(20);
    ExpectFilledAndClearOfTheEdges("tutorial");
    Tap("Game/Tutorial/Back");
    Frames(20);
    ExpectFilledAndClearOfTheEdges("game-menu");
    Tap(Tile(0));
    Frames(20);
    ExpectFilledAndClearOfTheEdges("in-game");
    Tap("Game/InGame/Restart");
    Frames(20);
    ExpectFilledAndClearOfTheEdges("results");
    Tap("Game/Results/Continue");
    Frames(20);
    ExpectFilledAndClearOfTheEdges("splash");
    Run(settings->SplashScreenShowLength + 0.5F);
    ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    Tap("Game/GameMenu/Skins");
    Frames(20);
    ExpectFilledAndClearOfTheEdges("skins-menu");
    Tap("Game/SkinsMenu/Back");
    Tap("Game/GameMenu/Settings");
    Frames(20);
    ExpectFilledAndClearOfTheEdges("main-menu");
    Tap("Game/MainMenu/Account");
    Frames(20);
    ExpectFilledAndClearOfTheEdges("sign-in");
    Tap("Game/MainMenu/SignIn/Back");
    Tap("Game/MainMenu/BackToGame");
    Tap("Game/GameMenu/Leaderboards");
    Frames(20);
    ExpectFilledAndClearOfTheEdges("leaderboards");
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest, ::testing::ValuesIn(Shapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zeroin::testing
