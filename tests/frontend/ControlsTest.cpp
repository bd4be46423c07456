// Playing without a pointer: digits and arrows with Return on the keyboard, a game controller plugged in
// and out.
#include "tests/frontend/ControlsFixture.hpp"

#include <SDL.h>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zeroin::testing {
namespace {

using ControlsTest = ControlsFixture;

TEST_F(ControlsTest, DigitsPressTheTilesByTheirPlaceAndFinishASet) {
    ToGameMenu();
    const auto solution = Solution();
    ASSERT_FALSE(solution.empty());
    // Read before the key, because pressing a tile subtracts its number from the target.
    const int target = game->TargetNumber.Value();
    // The solution holds zero-based tile places and the digit key codes are consecutive, so place
    // 0 is the key 1 and place 3 is the key 4.
    Key(SDLK_1 + solution[0]);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game) << "the first key starts the play";
    EXPECT_EQ(game->TargetNumber.Value(), target - TileNumber(solution[0]));
    EXPECT_FALSE(Get<platform::Button>(Tile(solution[0])).AcceptsInput()) << "a used tile is gone";
    const int score = game->Score;
    // The keypad's digits count the same.
    for (std::size_t i = 1; i < solution.size(); ++i) {
        // The keypad codes from 1 to 9 are consecutive as well, so the same sum works.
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
    const auto expected = Objects({"Game/MainMenu/BackToGame", "Game/MainMenu/Audio", "Game/MainMenu/Account",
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

// A virtual pad, plugged in as a device is: SDL maps it as a game controller and tells the front end.
class VirtualPad {
public:
    VirtualPad()
        : device(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0)),
          joystick(device >= 0 ? SDL_JoystickOpen(device) : nullptr) {}
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    ~VirtualPad() {
        if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
        }
        if (device >= 0) {
            SDL_JoystickDetachVirtual(device);
        }
    }

    bool Plugged() const { return joystick != nullptr && SDL_IsGameController(device) == SDL_TRUE; }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
    }

private:
    int device;
    SDL_Joystick* joystick;
};

// What each control of the pad does, against the key that does the same.
struct PadCase {
    const char* name;
    // A button pressed and let go, or else the left stick pushed all the way and let go.
    std::optional<SDL_GameControllerButton> button;
    SDL_GameControllerAxis axis;
    Sint16 push;
    SDL_Keycode key;
};

const PadCase PadCases[] = {
    {"DpadUp", SDL_CONTROLLER_BUTTON_DPAD_UP, {}, 0, SDLK_UP},
    {"DpadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, {}, 0, SDLK_DOWN},
    {"DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, {}, 0, SDLK_LEFT},
    {"DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {}, 0, SDLK_RIGHT},
    {"StickUp", {}, SDL_CONTROLLER_AXIS_LEFTY, -32767, SDLK_UP},
    {"StickDown", {}, SDL_CONTROLLER_AXIS_LEFTY, 32767, SDLK_DOWN},
    {"StickLeft", {}, SDL_CONTROLLER_AXIS_LEFTX, -32767, SDLK_LEFT},
    {"StickRight", {}, SDL_CONTROLLER_AXIS_LEFTX, 32767, SDLK_RIGHT},
    {"A", SDL_CONTROLLER_BUTTON_A, {}, 0, SDLK_RETURN},
    {"Start", SDL_CONTROLLER_BUTTON_START, {}, 0, SDLK_RETURN},
    {"B", SDL_CONTROLLER_BUTTON_B, {}, 0, SDLK_ESCAPE},
    {"Back", SDL_CONTROLLER_BUTTON_BACK, {}, 0, SDLK_ESCAPE},
};

class PadTableTest : public GamepadTest, public ::testing::WithParamInterface<PadCase> {
protected:
    void Use(VirtualPad& pad, const PadCase& use) {
        if (use.button) {
            pad.Button(*use.button, true);
            Frames(1);
            pad.Button(*use.button, false);
        } else {
            pad.Axis(use.axis, use.push);
            Frames(1);
            pad.Axis(use.axis, 0);
        }
        Frames(1);
    }

    // Where the frame is and which screen is shown, some frames after.
    std::pair<std::string, GameStateType> Outcome() {
        Frames(20);
        return {PathOf(platform::UiInput::Selected()), game->GameState.Value()};
    }
};

// A move from a tile with neighbours every way, a press on the menu's account button, going back from the
// menu: with the pad plugged in after the game started, and again after it was pulled out while the menu
// was shown.
TEST_P(PadTableTest, ThePadDoesWhatItsKeyDoesAndAgainAfterAReplug) {
    const auto& use = GetParam();
    ToGameMenu();
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->Plugged()) << SDL_GetError();
    Frames(2);
    ASSERT_EQ(frontEnd->ControllerCount(), 1U) << "hot-plugged and mapped";
    const bool move = use.key != SDLK_RETURN && use.key != SDLK_ESCAPE;
    const auto prepare = [&] {
        ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
        if (move) {
            ASSERT_TRUE(SelectByArrows(Tile(5)));
            return;
        }
        ASSERT_TRUE(SelectByArrows("Game/GameMenu/Settings"));
        Key(SDLK_RETURN);
        Frames(20);
        ASSERT_EQ(game->GameState.Value(), GameStateType::MainMenu);
        if (use.key == SDLK_RETURN) {
            ASSERT_TRUE(SelectByArrows("Game/MainMenu/Account"));
        }
    };
    const auto backToTheGameMenu = [&] {
        for (int i = 0; i < 2 && game->GameState.Value() != GameStateType::GameMenu; ++i) {
            Key(SDLK_ESCAPE);
            Frames(20);
        }
    };
    prepare();
    Key(use.key);
    const auto byKey = Outcome();
    backToTheGameMenu();
    for (const bool replugged : {false, true}) {
        prepare();
        if (replugged) {
            pad.reset();
            Frames(2);
            EXPECT_EQ(frontEnd->ControllerCount(), 0U) << "pulled out";
            pad = std::make_unique<VirtualPad>();
            Frames(2);
            ASSERT_EQ(frontEnd->ControllerCount(), 1U) << "plugged in again";
        }
        Use(*pad, use);
        EXPECT_EQ(Outcome(), byKey) << (replugged ? "plugged in again" : "plugged in");
        backToTheGameMenu();
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, PadTableTest, ::testing::ValuesIn(PadCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zeroin::testing
