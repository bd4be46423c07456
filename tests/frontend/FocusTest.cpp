// The frame of keyboard and controller play over every screen and sheet of the shipped game: it stays on
// the controls of the one on top, starts on its first control and comes back to the one that opened it.
#include "tests/frontend/ControlsFixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zeroin::testing {
namespace {

enum class Start { FirstLaunch, GameMenu, Playing };

struct Layer {
    const char* name;
    Start start;
    // Pressed in turn with the arrows and Return to open the layer; the last one opened it.
    std::vector<std::string> presses;
    // Every control of the layer, the first in reading order first.
    std::vector<std::string> controls;
    // Whether the control that opened the layer is there again once it closes.
    bool opensAgain = true;
};

std::vector<std::string> Tiles(int from) {
    std::vector<std::string> tiles;
    for (int i = from; i <= 8; ++i) {
        tiles.push_back("Game/PlayArea/Tile" + std::to_string(i));
    }
    return tiles;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> GameMenuBar = {"Game/PlayArea/ModeChanger",  "Game/GameMenu/HowToPlay",
                                              "Game/GameMenu/Skins",        "Game/GameMenu/Settings",
                                              "Game/GameMenu/Leaderboards", "Game/GameMenu/Share"};

// The target panel draws like a button but runs nothing: no layer lists it.
const std::vector<Layer> Layers = {
    {"FirstLaunchHowTo", Start::FirstLaunch, {}, {"Game/Tutorial/Back"}},
    {"GameScreen", Start::GameMenu, {}, Join(Tiles(1), GameMenuBar)},
    // The mode changer is gone while a play runs.
    {"Playing", Start::Playing, {}, Join(Tiles(2), {"Game/InGame/Restart"})},
    {"HowToSheet", Start::GameMenu, {"Game/GameMenu/HowToPlay"}, {"Game/Tutorial/Back"}},
    {"SkinsMenu",
     Start::GameMenu,
     {"Game/GameMenu/Skins"},
     {"Game/SkinsMenu/Prev", "Game/SkinsMenu/Next", "Game/SkinsMenu/Back"}},
    {"Menu",
     Start::GameMenu,
     {"Game/GameMenu/Settings"},
     {"Game/MainMenu/BackToGame", "Game/MainMenu/Audio", "Game/MainMenu/Account", "Game/MainMenu/Music",
      "Game/MainMenu/Effects", "Game/MainMenu/Language", "Game/MainMenu/Motion", "Game/MainMenu/Daily",
      "Game/MainMenu/PrevCredits", "Game/MainMenu/NextCredits"}},
    {"SignInSheet",
     Start::GameMenu,
     {"Game/GameMenu/Settings", "Game/MainMenu/Account"},
     {"Game/MainMenu/SignIn/DisplayName", "Game/MainMenu/SignIn/Email", "Game/MainMenu/SignIn/Password",
      "Game/MainMenu/SignIn/Submit", "Game/MainMenu/SignIn/Back"}},
    {"Leaderboards",
     Start::GameMenu,
     {"Game/GameMenu/Leaderboards"},
     {"Game/Leaderboards/Boards/AllTime", "Game/Leaderboards/Boards/Week", "Game/Leaderboards/Boards/Today",
      "Game/Leaderboards/Boards/Daily", "Game/Leaderboards/Back"}},
    // The classic mode offers three boosters: the fourth row is not shown.
    {"Results",
     Start::Playing,
     {"Game/InGame/Restart"},
     {"Game/Results/Booster1/Buy", "Game/Results/Booster2/Buy", "Game/Results/Booster3/Buy",
      "Game/Results/Continue"},
     false},
};

class FocusTest : public ControlsFixture {
protected:
    // Opens the layer as a player without a pointer would.
    void Open(const Layer& layer) {
        Frames(2);
        if (layer.start != Start::FirstLaunch) {
            ASSERT_TRUE(SelectByArrows("Game/Tutorial/Back"));
            Key(SDLK_RETURN);
            Frames(20);
            ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
        }
        if (layer.start == Start::Playing) {
            Key(SDLK_1);
            Frames(2);
            ASSERT_EQ(game->GameState.Value(), GameStateType::Game);
        }
        for (const auto& press : layer.presses) {
            ASSERT_TRUE(SelectByArrows(press)) << press;
            Key(SDLK_RETURN);
            Frames(20);
        }
    }

    std::set<std::string> Paths(const std::set<platform::SceneObject*>& objects) {
        std::set<std::string> paths;
        for (const auto* object : objects) {
            paths.insert(PathOf(object));
        }
        return paths;
    }

    // The buttons drawn now that show a press.
    std::set<std::string> PressedButtons() {
        std::set<std::string> pressed;
        for (const auto& node : platform::UiTree::Collect()) {
            const auto* button = node.object->GetComponent<platform::Button>();
            if (button != nullptr && button->Pressed(engine.Time()) > 0.0F) {
                pressed.insert(PathOf(node.object));
            }
        }
        return pressed;
    }
};

class FocusLayerTest : public FocusTest, public ::testing::WithParamInterface<Layer> {};

TEST_P(FocusLayerTest, EveryArrowFromEveryControlLandsOnAControlOfTheLayer) {
    const auto& layer = GetParam();
    Open(layer);
    const std::set<std::string> expected(layer.controls.begin(), layer.controls.end());
    EXPECT_EQ(Paths(ReachableByArrows()), expected);
}

TEST_P(FocusLayerTest, TheFrameStartsOnTheFirstControlAndGoesBackToTheOpener) {
    const auto& layer = GetParam();
    Open(layer);
    if (layer.presses.empty()) {
        Deselect();
        Key(SDLK_DOWN);
    }
    EXPECT_EQ(PathOf(platform::UiInput::Selected()), layer.controls.front());
    if (layer.presses.empty() || !layer.opensAgain) {
        return;
    }
    Key(SDLK_ESCAPE);
    Frames(20);
    EXPECT_EQ(PathOf(platform::UiInput::Selected()), layer.presses.back()) << "back where it was opened";
}

INSTANTIATE_TEST_SUITE_P(Layers, FocusLayerTest, ::testing::ValuesIn(Layers),
                         [](const auto& info) { return std::string(info.param.name); });

// One case for each control of each layer.
struct ControlCase {
    Layer layer;
    std::string control;
};

std::vector<ControlCase> EveryControl() {
    std::vector<ControlCase> cases;
    for (const auto& layer : Layers) {
        for (const auto& control : layer.controls) {
            cases.push_back({layer, control});
        }
    }
    return cases;
}

class FocusControlTest : public FocusTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(FocusControlTest, ReturnPressesTheFramedControlAsATapWouldAndNothingElse) {
    const auto& [layer, control] = GetParam();
    Open(layer);
    ASSERT_TRUE(SelectByArrows(control));
    Frames(12);
    ASSERT_TRUE(PressedButtons().empty());
    auto& object = Object(control);
    Key(SDLK_RETURN);
    if (object.GetComponent<platform::InputField>() != nullptr) {
        EXPECT_EQ(platform::UiInput::Focused(), object.GetComponent<platform::InputField>());
        EXPECT_TRUE(PressedButtons().empty());
    } else {
        EXPECT_EQ(PressedButtons(), std::set<std::string>{control});
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, FocusControlTest, ::testing::ValuesIn(EveryControl()),
                         [](const auto& info) {
                             auto name = std::string(info.param.layer.name) + "_" + info.param.control;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// A tap opens the sheet: no frame is shown, but what is typed at once goes to its first field.
TEST_F(FocusTest, TheSignInSheetGivesItsFirstFieldTheKeyboardAsItOpens) {
    Frames(2);
    for (const auto* path : {"Game/Tutorial/Back", "Game/GameMenu/Settings", "Game/MainMenu/Account"}) {
        Tap(path);
        Frames(20);
    }
    ASSERT_TRUE(Shown("Game/MainMenu/SignIn"));
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = frontEnd->WindowId();
    SDL_strlcpy(event.text.text, "ab", sizeof(event.text.text));
    SDL_PushEvent(&event);
    Frames(1);
    EXPECT_EQ(Get<platform::InputField>("Game/MainMenu/SignIn/DisplayName").GetText(), "ab");
    EXPECT_EQ(platform::UiInput::Selected(), nullptr);
}

} // namespace
} // namespace zeroin::testing
