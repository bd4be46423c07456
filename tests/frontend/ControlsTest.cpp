// Playing without a pointer: digits and arrows with Return on the keyboard, a game controller plugged in
// and out.
#include "tests/frontend/ControlsFixture.hpp"

#include <SDL.h>
#include <map>

namespace zeroin::testing {
namespace {

using ControlsTest = ControlsFixture;

TEST_F(ControlsTest, DigitsPressTheTilesByTheirPlaceAndFinishASet) {
    ToGameMenu();
    const auto solution = Solution();
    ASSERT_FALSE(solution.empty());
    const int target = game->TargetNumber.Value();
    Key(SDLK_1 + solution[0]);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game) << "the first key starts the play";
    EXPECT_EQ(game->TargetNumber.Value(), target - TileNumber(solution[0]));
    EXPECT_FALSE(Get<platform::Button>(Tile(solution[0])).AcceptsInput()) << "a used tile is gone";
    const int score = game->Score;
    // The keypad's digits count the same.
    for (std::size_t i = 1; i < solution.size(); ++i) {
        Key(SDLK_KP_1 + solution[i]);
    }
    Frames(2);
    EXPECT_GT(game->Score, score) << "the set was completed";
}

TEST_F(ControlsTest, ArrowsWalkTheTilesAndReturnPressesTheSelectedOne) {
    ToGameMenu();
    // From the first tile: right to the second, down to the sixth, left to the fifth, up to the first again.
    const std::vector<std::pair<SDL_Keycode, int>> walk = {
        {SDLK_RIGHT, 1}, {SDLK_DOWN, 5}, {SDLK_LEFT, 4}, {SDLK_UP, 0}};
    ASSERT_TRUE(SelectByArrows(Tile(0)));
    for (const auto& [key, tile] : walk) {
        Key(key);
        EXPECT_EQ(platform::UiInput::Selected(), &Object(Tile(tile))) << SDL_GetKeyName(key);
    }
    const int target = game->TargetNumber.Value();
    Key(SDLK_RETURN);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game);
    EXPECT_EQ(game->TargetNumber.Value(), target - TileNumber(0));
}

TEST_F(ControlsTest, EveryButtonOfTheMenusIsReachedByArrowsAndEscapeGoesBack) {
    ToGameMenu();
    const auto onGameMenu = ReachableByArrows();
    for (auto* button : Objects({"Game/GameMenu/HowToPlay", "Game/GameMenu/Skins", "Game/GameMenu/Settings",
                                   "Game/GameMenu/Leaderboards", "Game/GameMenu/Share",
                                   "Game/PlayArea/ModeChanger", Tile(0), Tile(7)})) {
        EXPECT_TRUE(onGameMenu.contains(button));
    }
    // Return on the menu's button opens it; there, the arrows reach its buttons and no others.
    auto* settings = &Object("Game/GameMenu/Settings");
    ASSERT_TRUE(SelectByArrows("Game/GameMenu/Settings"));
    Key(SDLK_RETURN);
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::MainMenu);
    const auto onMainMenu = ReachableByArrows();
    const auto expected =
        Objects({"Game/MainMenu/BackToGame", "Game/MainMenu/Audio", "Game/MainMenu/Account",
                   "Game/MainMenu/PrevCredits", "Game/MainMenu/NextCredits"});
    for (auto* button : expected) {
        EXPECT_TRUE(onMainMenu.contains(button));
    }
    EXPECT_FALSE(onMainMenu.contains(settings)) << "the screen below is out of reach";
    Key(SDLK_ESCAPE);
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);
}

TEST_F(ControlsTest, DigitsAndSpaceAreTypedWhileATextFieldHasTheFocus) {
    ToGameMenu();
    Tap("Game/GameMenu/Settings");
    Frames(20);
    Tap("Game/MainMenu/Account");
    Frames(20);
    Tap("Game/MainMenu/SignIn/DisplayName");
    // Down the three fields, each taking the keyboard as it is framed, to the panel's first button; then
    // keys that would press it were no field typed into.
    for (int i = 0; i < 4; ++i) {
        Key(SDLK_DOWN);
    }
    auto* field = platform::UiInput::Focused();
    ASSERT_EQ(field, &Get<platform::InputField>("Game/MainMenu/SignIn/Password"));
    ASSERT_EQ(platform::UiInput::Selected(), &Object("Game/MainMenu/SignIn/Submit"));
    for (const auto key : {SDLK_SPACE, SDLK_1, SDLK_KP_2}) {
        Key(key);
        EXPECT_EQ(platform::UiInput::Focused(), field) << SDL_GetKeyName(key) << " pressed a button";
    }
    EXPECT_EQ(game->GameState.Value(), GameStateType::MainMenu);
    // Return is not typed: it presses the selected button, which takes the focus from the field.
    Key(SDLK_RETURN);
    EXPECT_NE(platform::UiInput::Focused(), field);
}

class GamepadTest : public ControlsTest {
protected:
    void SetUp() override {
        // Offscreen windows never have the keyboard focus that SDL wants for controller events.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
};

TEST_F(GamepadTest, APluggedInControllerPlaysAndUnpluggingItClosesIt) {
    ToGameMenu();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    Frames(2);
    EXPECT_EQ(frontEnd->ControllerCount(), 1U) << "hot-plugged";

    const auto press = [&](SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick, button, SDL_PRESSED);
        Frames(1);
        SDL_JoystickSetVirtualButton(joystick, button, SDL_RELEASED);
        Frames(1);
    };
    Deselect();
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    auto* first = platform::UiInput::Selected();
    ASSERT_NE(first, nullptr) << "the pad selects a button";
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_NE(platform::UiInput::Selected(), first) << "and moves the selection";
    // The left stick steps once per push.
    auto* before = platform::UiInput::Selected();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    Frames(3);
    EXPECT_NE(platform::UiInput::Selected(), before);
    auto* stepped = platform::UiInput::Selected();
    Frames(3);
    EXPECT_EQ(platform::UiInput::Selected(), stepped) << "a held stick is one step";
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frames(1);

    // A on the settings button opens the menu, B goes back.
    static const std::map<SDL_Keycode, SDL_GameControllerButton> pad = {
        {SDLK_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
        {SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    auto* settings = &Object("Game/GameMenu/Settings");
    const auto way = WaysByArrows().at(settings);
    Deselect();
    for (const auto key : way) {
        press(pad.at(key));
    }
    ASSERT_EQ(platform::UiInput::Selected(), settings);
    press(SDL_CONTROLLER_BUTTON_A);
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::MainMenu);
    press(SDL_CONTROLLER_BUTTON_B);
    Frames(20);
    EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    Frames(2);
    EXPECT_EQ(frontEnd->ControllerCount(), 0U) << "unplugged (instance " << id << ")";
}

} // namespace
} // namespace zeroin::testing
