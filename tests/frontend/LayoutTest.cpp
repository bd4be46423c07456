#include "platform/ui/UiCanvas.hpp"
#include "skins/GameSkinScriptable.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

#include <tuple>

namespace zeroin::testing {
namespace {

struct Shape {
    const char* name;
    int width;
    int height;
};

// A 9:16 phone, a tall 9:19.5 one and a wide desktop window.
const Shape Shapes[] = {{"Phone", 360, 640}, {"TallPhone", 360, 780}, {"WideWindow", 960, 540}};

// Every shape with every skin, by the skin's position in the shipped list.
using ShapeAndSkin = std::tuple<Shape, std::size_t>;

class LayoutTest : public FrontEndFixture, public ::testing::WithParamInterface<ShapeAndSkin> {
protected:
    LayoutTest() : FrontEndFixture({}, Form().width, Form().height) {}

    static const Shape& Form() { return std::get<0>(GetParam()); }
    std::string Name() const {
        return std::string(Form().name) + "-" + settings->GameSkins.at(std::get<1>(GetParam()))->Name();
    }

    // The screen reaches every edge of the window (no letterbox bars of the clear colour), and every
    // control that takes taps keeps 16 reference px from the edges.
    void ExpectFilledAndClearOfTheEdges(const std::string& screen) {
        const auto png = Screenshot("layout-" + Name() + "-" + screen);
        const auto window = PixelsIn(png, "Game");
        ASSERT_EQ(window.size(), static_cast<std::size_t>(Form().width * Form().height));
        const Rgb clear{12, 16, 32};
        for (const std::size_t at :
             {std::size_t{0}, static_cast<std::size_t>(Form().width - 1),
              window.size() - static_cast<std::size_t>(Form().width), window.size() - 1}) {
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
    game->GameSkin.SetValue(settings->GameSkins.at(std::get<1>(GetParam())));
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

const char* const SkinNames[] = {"FirstSkin", "SecondSkin", "ThirdSkin"};

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest,
                         ::testing::Combine(::testing::ValuesIn(Shapes), ::testing::Values(0U, 1U, 2U)),
                         [](const ::testing::TestParamInfo<ShapeAndSkin>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    SkinNames[std::get<1>(info.param)];
                         });

} // namespace
} // namespace zeroin::testing
