// Playing without a pointer: digits and arrows with Return on the keyboard, a game controller plugged in
// and out, F11, and the window's placement kept between launches.
#include "app/sdl/WindowPlacement.hpp"
#include "platform/ui/Button.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

#include <SDL.h>
#include <deque>
#include <fstream>
#include <map>
#include <set>

namespace zeroin::testing {
namespace {

// Drives the front end with real SDL events and observes the result in UiInput and the game's
// records, so a key takes the same way through the program as a player's. The search helpers find
// out by trial which buttons the arrows can reach.
class ControlsTest : public FrontEndFixture {
protected:
    // Queues one key press and runs a frame, so its effect can be checked as soon as this returns.
    // Both the key code and the matching scancode are filled in, as in an event from a keyboard.
    void Key(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = frontEnd->WindowId();
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
        frontEnd->Frame(Frame);
    }

    // Drops the selection as a tap on nothing does.
    static void Deselect() { platform::UiInput::Tap({-1000.0F, -1000.0F}); }

    // Replays the keys from an empty selection, so the result does not depend on what was selected
    // before. The last button stays selected afterwards.
    platform::Button* SelectedAfter(const std::vector<SDL_Keycode>& keys) {
        Deselect();
        for (const auto key : keys) {
            Key(key);
        }
        return platform::UiInput::Selected();
    }

    // Every button the arrows reach from the first selection, with the shortest way there, breadth first.
    std::map<platform::Button*, std::vector<SDL_Keycode>> WaysByArrows() {
        std::map<platform::Button*, std::vector<SDL_Keycode>> paths;
        // One arrow is needed to get a first selection out of none, so each path begins with this
        // key.
        std::deque<std::vector<SDL_Keycode>> queue{{SDLK_DOWN}};
        while (!queue.empty()) {
            const auto path = queue.front();
            queue.pop_front();
            auto* at = SelectedAfter(path);
            // A path that selects nothing or ends on a known button is dropped. Each button is
            // thus expanded once and the search ends: 15 buttons take at most 1 + 4 * 15 = 61
            // replays.
            if (at == nullptr || paths.contains(at)) {
                continue;
            }
            // Shorter paths leave the queue first, so the first arrival at a button is a shortest
            // way to it.
            paths[at] = path;
            for (const auto key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}) {
                auto next = path;
                next.push_back(key);
                queue.push_back(next);
            }
        }
        return paths;
    }

    std::set<platform::Button*> ReachableByArrows() {
        std::set<platform::Button*> reached;
        for (const auto& [button, path] : WaysByArrows()) {
            reached.insert(button);
        }
        return reached;
    }

    // Selects the button with the arrows alone; false when they cannot reach it.
    bool SelectByArrows(const std::string& path) {
        auto* button = &Get<platform::Button>(path);
        const auto ways = WaysByArrows();
        const auto way = ways.find(button);
        // The replay is more than a check: the search leaves the selection wherever its last path
        // ended, and this puts it on the wanted button, ready for Return.
        return way != ways.end() && SelectedAfter(way->second) == button;
    }

    std::set<platform::Button*> Accepting(const std::vector<std::string>& paths) {
        std::set<platform::Button*> buttons;
        for (const auto& path : paths) {
            auto& button = Get<platform::Button>(path);
            // A button that takes no input could not be expected within reach of the arrows, so a
            // wrong precondition is reported here under the button's path.
            EXPECT_TRUE(button.AcceptsInput()) << path;
            buttons.insert(&button);
        }
        return buttons;
    }
};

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
    // The expected places follow from rows of four: down adds 4, from 1 to 5, and up takes 4 off,
    // from 4 to 0.
    for (const auto& [key, tile] : walk) {
        Key(key);
        EXPECT_EQ(platform::UiInput::Selected(), &Get<platform::Button>(Tile(tile))) << SDL_GetKeyName(key);
    }
    // Taken after the walk, so the difference below is due to Return alone.
    const int target = game->TargetNumber.Value();
    Key(SDLK_RETURN);
    EXPECT_EQ(game->GameState.Value(), GameStateType::Game);
    EXPECT_EQ(game->TargetNumber.Value(), target - TileNumber(0));
}

TEST_F(ControlsTest, EveryButtonOfTheMenusIsReachedByArrowsAndEscapeGoesBack) {
    ToGameMenu();
    // The search moves the selection but presses nothing, so the menu is still the same one
    // afterwards.
    const auto onGameMenu = ReachableByArrows();
    for (auto* button : Accepting({"Game/GameMenu/HowToPlay", "Game/GameMenu/Skins", "Game/GameMenu/Settings",
                                   "Game/GameMenu/Leaderboards", "Game/GameMenu/Share",
                                   "Game/PlayArea/ModeChanger", Tile(0), Tile(7)})) {
        EXPECT_TRUE(onGameMenu.contains(button));
    }
    // Return on the menu's button opens it; there, the arrows reach its buttons and no others.
    auto* settings = &Get<platform::Button>("Game/GameMenu/Settings");
    ASSERT_TRUE(SelectByArrows("Game/GameMenu/Settings"));
    Key(SDLK_RETURN);
    // Gives the change of screen time to finish before the state and the reachable buttons are
    // looked at.
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::MainMenu);
    const auto onMainMenu = ReachableByArrows();
    // Collected while the main menu is up, since the helper also checks that the buttons accept
    // input at this moment.
    const auto expected =
        Accepting({"Game/MainMenu/BackToGame", "Game/MainMenu/Audio", "Game/MainMenu/Account",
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
    auto* field = platform::UiInput::Focused();
    ASSERT_NE(field, nullptr);
    // A button of the panel selected, then keys that would press it were no field typed into.
    Key(SDLK_DOWN);
    ASSERT_NE(platform::UiInput::Selected(), nullptr);
    // Each of these keys would otherwise press something: space the selected button, the digits a
    // tile. Focus staying on the field is the sign that none of them did.
    for (const auto key : {SDLK_SPACE, SDLK_1, SDLK_KP_2}) {
        Key(key);
        EXPECT_EQ(platform::UiInput::Focused(), field) << SDL_GetKeyName(key) << " pressed a button";
    }
    // A digit that reached a tile could have started the play, so the screen must still be the
    // menu.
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
    // A virtual device with a controller's full set of axes and buttons and no hats. Attaching it
    // while the front end runs makes SDL announce it like one that has just been plugged in.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The test needs a handle of its own to set the device's buttons and axes; the front end opens
    // the controller separately.
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    // Lets the front end take the device's arrival from the queue and open it.
    Frames(2);
    EXPECT_EQ(frontEnd->ControllerCount(), 1U) << "hot-plugged";

    // Press and release each get a frame of their own. SDL reads the virtual state when it
    // updates, so setting both before one frame would leave no change to report.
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
    // Close to the end of the axis, which is a full push to the left.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    Frames(3);
    EXPECT_NE(platform::UiInput::Selected(), before);
    auto* stepped = platform::UiInput::Selected();
    // The axis is not touched here, so the stick counts as held through three more frames and must
    // not step again.
    Frames(3);
    EXPECT_EQ(platform::UiInput::Selected(), stepped) << "a held stick is one step";
    // Back to the centre, so that a tilted stick plays no part in the presses that follow.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frames(1);

    // A on the settings button opens the menu, B goes back.
    static const std::map<SDL_Keycode, SDL_GameControllerButton> pad = {
        {SDLK_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
        {SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    auto* settings = &Get<platform::Button>("Game/GameMenu/Settings");
    // The way is searched with the keyboard's arrows and replayed on the pad through the table
    // above. If the button is out of reach, at() throws and the test fails here.
    const auto way = WaysByArrows().at(settings);
    // The way was found from an empty selection, so it leads to the button only when it starts
    // from one again.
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

    // Gives up the test's own handle first; the count below then tells whether the front end has
    // let go of its controller too.
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    // The removal also arrives as an event, so the front end needs frames to handle it.
    Frames(2);
    EXPECT_EQ(frontEnd->ControllerCount(), 0U) << "unplugged (instance " << id << ")";
}

// The window's placement between launches, in a configuration folder of the test's own.
class WindowPlacementTest : public ::testing::Test {
protected:
    WindowPlacementTest() {
        // Has to be set before SDL's video starts, which is no earlier than the first Launch.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the suite and the test, so tests do not share a folder. It is emptied first,
        // because a placement left from an earlier run would spoil the first launch.
        folder = std::filesystem::path(ZEROIN_SCREENSHOT_DIR) / "data" /
                 (std::string(test->test_suite_name()) + "." + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The inner folder is deliberately not created here: on a first launch, saving the
        // placement has to make it.
        file = folder / "zeroin" / "window.json";
    }

    // Opens a front end on the test's own placement file. The size of 300 by 520 applies when that
    // file holds no valid placement; a valid one takes precedence. One frame of zero length runs
    // before the caller gets it.
    std::unique_ptr<sdl::SdlFrontEnd> Launch() {
        sdl::SdlFrontEnd::Options options;
        options.assets = platform::AssetDatabase::DefaultFolder();
        options.softwareRenderer = true;
        options.width = 300;
        options.height = 520;
        options.placementFile = file;
        auto frontEnd = std::make_unique<sdl::SdlFrontEnd>(engine, options);
        frontEnd->Frame(0.0F);
        return frontEnd;
    }

    // Switches between window and fullscreen; the frame makes sure the key has been handled on
    // return.
    static void PressF11(sdl::SdlFrontEnd& frontEnd) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = frontEnd.WindowId();
        event.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&event);
        frontEnd.Frame(0.0F);
    }

    // Shared by the successive launches of a test and handed to each front end, so it has to
    // outlive them.
    platform::Engine engine;
    std::filesystem::path folder;
    std::filesystem::path file;
};

TEST_F(WindowPlacementTest, TheWindowComesBackAsItWasLeftFullscreenOrNot) {
    // Opens the window and closes it at once, which is enough for the placement to be on disk.
    Launch().reset();
    const auto first = sdl::WindowPlacement::Load(file);
    ASSERT_TRUE(first.has_value()) << "the first launch keeps its window";
    EXPECT_EQ(first->width, 300);
    EXPECT_EQ(first->height, 520);
    EXPECT_FALSE(first->fullscreen);

    // Both sizes differ from those in Launch, so a window of 340 by 600 can have come only from
    // the file.
    sdl::WindowPlacement{first->x, first->y, 340, 600, false}.Save(file);
    auto frontEnd = Launch();
    EXPECT_EQ(frontEnd->Placement().width, 340);
    EXPECT_EQ(frontEnd->Placement().height, 600);
    PressF11(*frontEnd);
    EXPECT_TRUE(frontEnd->IsFullscreen());
    // Closed before the file is read, so that what it holds is the state in which the window was
    // left.
    frontEnd.reset();
    const auto left = sdl::WindowPlacement::Load(file);
    ASSERT_TRUE(left.has_value());
    EXPECT_TRUE(left->fullscreen);
    EXPECT_EQ(left->width, 340) << "the windowed size is kept for leaving fullscreen";
    EXPECT_EQ(left->height, 600);

    // The earlier front end is already gone, so two of them are not alive at once as they would be
    // if this assignment replaced a living one.
    frontEnd = Launch();
    EXPECT_TRUE(frontEnd->IsFullscreen()) << "the next launch opens fullscreen";
    PressF11(*frontEnd);
    EXPECT_FALSE(frontEnd->IsFullscreen());
    int w = 0;
    int h = 0;
    // Asks SDL for the size of the actual window, where Placement would just repeat what the front
    // end has noted.
    SDL_GetWindowSize(SDL_GetWindowFromID(frontEnd->WindowId()), &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(340, 600)) << "back to the window it was";
}

TEST_F(WindowPlacementTest, AFileThatIsNoPlacementIsIgnoredAndReplaced) {
    // The texts fail in different ways: no JSON at all, missing fields, a negative width, a width
    // far too large, and text where a number belongs.
    for (const char* text :
         {"not json", R"({"x": 0, "y": 0})", R"({"x": 0, "y": 0, "width": -5, "height": 600,
            "fullscreen": false})",
          R"({"x": 0, "y": 0, "width": 99999999, "height": 600, "fullscreen": false})",
          R"({"x": "left", "y": 0, "width": 300, "height": 600, "fullscreen": false})"}) {
        // In the first round no front end has run yet, so the folder does not exist and the stream
        // below could not open its file.
        std::filesystem::create_directories(file.parent_path());
        // Opening truncates the file, so it replaces the valid placement that the previous round
        // left behind. The temporary stream closes it before Load reads it.
        std::ofstream(file) << text;
        EXPECT_FALSE(sdl::WindowPlacement::Load(file).has_value()) << text;
        auto frontEnd = Launch();
        // The width from the launch options, so nothing of the rejected file was taken over.
        EXPECT_EQ(frontEnd->Placement().width, 300) << text;
        // Closing comes before the check, so the file has its new placement by the time it is
        // loaded.
        frontEnd.reset();
        EXPECT_TRUE(sdl::WindowPlacement::Load(file).has_value()) << "rewritten after " << text;
    }
}

} // namespace
} // namespace zeroin::testing
