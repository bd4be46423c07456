/*
 * Sends the game the SDL events a desktop or phone would send and checks what it saves, logs and
 * holds still in response. LifecycleTest pushes the events, reads the saved JSON files back and
 * records the log; PauseTest repeats one scenario for several ways of going away. Pushed events
 * wait in SDL's queue until Frames or Run handles them. Run is used only after a quit has been
 * queued, since it returns when the game ends. The last two tests follow state across screens:
 * bought boosters, and the password field.
 */
#include "modes/GameModeScriptable.hpp"
#include "platform/os/Log.hpp"
#include "platform/ui/InputField.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace zeroin::testing {
namespace {

using nlohmann::json;

// The log lines of the game while it lives.
class LogLines {
public:
    // SetSink hands back the sink it replaces, which is kept for the destructor. The new sink
    // writes into this object.
    LogLines()
        : previous(platform::Log::SetSink(
              [this](platform::Log::Level, std::string_view text) { lines.emplace_back(text); })) {}
    // Without this the log would go on calling a function that points to a destroyed object.
    ~LogLines() { platform::Log::SetSink(std::move(previous)); }
    // The sink holds the address of this object, so a copy would record nothing and would put the
    // old sink back a second time.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Counts whole lines only: a line with anything before or after the text does not match.
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

private:
    // Must stay declared before the member below: that one's initialiser installs the sink, and
    // the list has to exist by then.
    std::vector<std::string> lines;
    platform::Log::Sink previous;
};

class LifecycleTest : public FrontEndFixture {
protected:
    // The window's id goes with the event, as it does in real ones, so that it is meant for the
    // game's own window.
    void PushWindowEvent(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(what);
        event.window.windowID = frontEnd->WindowId();
        // SDL_PushEvent gives 1 when the event is queued, 0 when a filter dropped it and a
        // negative number on an error.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // For events that concern the whole program and carry no window, such as a quit or an app
    // going to the background.
    static void Push(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // A missing file is reported here and gives a null value. A caller that then asks it for a
    // number gets an exception, which fails the test too.
    json Saved(const std::string& name) {
        std::ifstream in(dataFolder / name);
        EXPECT_TRUE(in) << name << " is not saved";
        return in ? json::parse(std::string(std::istreambuf_iterator<char>(in), {})) : json();
    }

    int SavedHiScore() { return Saved("GameData.json")["GameModes"]["Classic"]["HiScore"].get<int>(); }

    // Completes one set of a new play: the hi-score becomes the score of that set.
    int PlayOneSet() {
        // The list of tiles is fixed before the first tap, so dealing new tiles at the end does
        // not change it.
        for (int i : Solution()) {
            Tap(Tile(i));
        }
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_EQ(game->GameState.Value(), GameStateType::Game);
        EXPECT_GT(game->Score, 0);
        return game->Score;
    }

    // As a member of the derived class it is built after the FrontEndFixture constructor and
    // destroyed before its destructor, so lines logged in those two are not counted.
    LogLines log;
};

TEST_F(LifecycleTest, ClosingTheWindowSavesThePlayBeforeTheLoopEnds) {
    ToGameMenu();
    const int score = PlayOneSet();
    // One close gives SDL's window close and its quit; a further close follows while the save runs.
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // All three events are queued before the loop starts, so the second quit is already waiting
    // when the first is handled. The count of one below shows that the save is not started again.
    Push(SDL_QUIT);
    Push(SDL_QUIT);
    frontEnd->Run();

    EXPECT_TRUE(engine.GetApplication().IsQuitting());
    EXPECT_EQ(log.Count("Trying to save while quitting"), 1);
    EXPECT_EQ(SavedHiScore(), score);
    // This is the first play on a fresh data folder, so the points collected so far equal its
    // score.
    EXPECT_EQ(Saved("GameData.json")["AccumulatedScore"], score);
    EXPECT_EQ(Saved("GameData.json")["IsNewPlayer"], false) << "the tutorial was seen";
    EXPECT_EQ(Saved("SettingsData.json")["IsAudioOn"], true);
}

TEST_F(LifecycleTest, AQuitWhileMinimisedStillSavesAndEnds) {
    ToGameMenu();
    const int score = PlayOneSet();
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frames(1);
    // Minimising has already saved the game. With that file removed, only a save made on the way
    // out can satisfy the check below.
    std::filesystem::remove(dataFolder / "GameData.json");
    Push(SDL_APP_TERMINATING);
    frontEnd->Run();

    EXPECT_TRUE(engine.GetApplication().IsQuitting());
    EXPECT_EQ(SavedHiScore(), score);
}

TEST_F(LifecycleTest, AFinishedPlayIsOnTheDeviceAtOnce) {
    ToGameMenu();
    PlayOneSet();
    Overshoot();
    ASSERT_EQ(game->GameState.Value(), GameStateType::Results);
    // One frame is all the game gets to write the file after the results have opened.
    Frames(1);
    // No pause and no quit: this is what a crash or a kill -9 would leave. (An overshoot may have
    // completed a set on the way, so the play's score is read at its end.)
    EXPECT_EQ(SavedHiScore(), game->Score);
    EXPECT_EQ(Saved("GameData.json")["RuntimeLoseCount"], settings->RuntimeLoseCountToEnableAds)
        << "saved after the results screen counted the play";
}

TEST_F(LifecycleTest, FocusChangesAreReportedAndSaveNothing) {
    Frames(2);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Both events are handled in the same frame, and each must still be logged once.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frames(1);
    EXPECT_EQ(log.Count("Focus: False"), 1);
    EXPECT_EQ(log.Count("Focus: True"), 1);
    EXPECT_EQ(log.Count("Pause: True"), 0);
    // Losing the focus is not a pause: the window may still be in view, so no save is expected and
    // the file must never have been created.
    EXPECT_FALSE(std::filesystem::exists(dataFolder / "GameData.json"));
}

// One way for the game to go away and come back.
struct PauseCase {
    const char* name;
    // Either SDL_WINDOWEVENT, and then the window event beside it counts, or an app event, and
    // then that field is SDL_WINDOWEVENT_NONE and is not read.
    Uint32 awayType;
    SDL_WindowEventID awayWindow;
    Uint32 backType;
    SDL_WindowEventID backWindow;
};

class PauseTest : public LifecycleTest, public ::testing::WithParamInterface<PauseCase> {
protected:
    // Picks the sender by the type and runs one frame, so the game has handled the event when this
    // returns.
    void Send(Uint32 type, SDL_WindowEventID window) {
        if (type == SDL_WINDOWEVENT) {
            PushWindowEvent(window);
        } else {
            Push(type);
        }
        Frames(1);
    }
};

TEST_P(PauseTest, SavesThenHoldsTheClockAndTheSoundUntilItComesBack) {
    ToGameMenu();
    const int score = PlayOneSet();
    Frames(5);
    ASSERT_EQ(game->GameState.Value(), GameStateType::Game);

    Send(GetParam().awayType, GetParam().awayWindow);
    EXPECT_TRUE(frontEnd->IsPaused());
    EXPECT_TRUE(engine.GetAudio().IsPaused());
    EXPECT_EQ(log.Count("Pause: True"), 1);
    // The save is checked while the game is still away, since a phone may end a program in the
    // background without another event.
    EXPECT_EQ(SavedHiScore(), score);
    // Thirty frames pass with the clock at this value; after the return five frames must be enough
    // to bring it below, which shows that it was held and not stopped for good.
    const float timer = game->TimerValue;
    Frames(30);
    EXPECT_FLOAT_EQ(game->TimerValue, timer) << "the play's clock stands while paused";

    Send(GetParam().backType, GetParam().backWindow);
    EXPECT_FALSE(frontEnd->IsPaused());
    EXPECT_FALSE(engine.GetAudio().IsPaused());
    EXPECT_EQ(log.Count("Pause: False"), 1);
    Frames(5);
    EXPECT_LT(game->TimerValue, timer) << "and runs again after";
}

// The two background rows pair the early event of one kind with the late event of the other. Each
// of the four app events is thus sent alone, and has to pause or resume the game without its usual
// partner.
INSTANTIATE_TEST_SUITE_P(
    WaysAway, PauseTest,
    ::testing::Values(PauseCase{"Minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT,
                                SDL_WINDOWEVENT_RESTORED},
                      PauseCase{"Hidden", SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT,
                                SDL_WINDOWEVENT_SHOWN},
                      PauseCase{"WillEnterBackground", SDL_APP_WILLENTERBACKGROUND, SDL_WINDOWEVENT_NONE,
                                SDL_APP_DIDENTERFOREGROUND, SDL_WINDOWEVENT_NONE},
                      PauseCase{"DidEnterBackground", SDL_APP_DIDENTERBACKGROUND, SDL_WINDOWEVENT_NONE,
                                SDL_APP_WILLENTERFOREGROUND, SDL_WINDOWEVENT_NONE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, BoostersBoughtSurviveAVisitToEveryMenu) {
    ToResults();
    auto* mode = game->GameMode.Value();
    // Enough for both boosters with one point over: 45 - 20 - 24 = 1.
    game->AccumulatedScore = 45;
    Tap("Game/Results/Booster1/Buy"); // Extra Time, 20 points
    Tap("Game/Results/Booster3/Buy"); // Head Start, 24 points
    ASSERT_EQ(mode->BoostersInEffectCount(), 2);
    ASSERT_EQ(game->AccumulatedScore, 1);
    Tap("Game/Results/Continue");
    Run(settings->SplashScreenShowLength + 0.5F);
    ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    // Extra Time adds ten seconds to the usual length of a play, and Head Start accounts for the
    // score of 6 below.
    const float timer = mode->PlayTimeLength + 10.0F;
    EXPECT_FLOAT_EQ(game->TimerValue, timer);
    EXPECT_EQ(game->Score, 6);

    for (const char* menu : {"Game/GameMenu/Skins", "Game/GameMenu/Settings", "Game/GameMenu/Leaderboards",
                             "Game/GameMenu/HowToPlay"}) {
        Tap(menu);
        Frames(20);
        // Makes sure the menu was really opened; otherwise going back would prove nothing about
        // the boosters.
        EXPECT_NE(game->GameState.Value(), GameStateType::GameMenu) << menu;
        platform::UiInput::Back();
        Frames(20);
        ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu) << menu;
        EXPECT_FLOAT_EQ(game->TimerValue, timer) << "after " << menu;
        EXPECT_EQ(game->Score, 6) << "after " << menu;
        EXPECT_EQ(Get<platform::Text>("Game/PlayArea/Score").GetText(), "6") << "after " << menu;
    }

    // Starts the play that uses up the boosters and ends it at once, so that the next one can be
    // seen to begin without them.
    Tap(Tile(0));
    ASSERT_EQ(game->GameState.Value(), GameStateType::Game);
    Tap("Game/InGame/Restart");
    Frames(20);
    Tap("Game/Results/Continue");
    Run(settings->SplashScreenShowLength + 0.5F);
    ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    EXPECT_FLOAT_EQ(game->TimerValue, mode->PlayTimeLength) << "spent on exactly one play";
    EXPECT_EQ(game->Score, 0);
    EXPECT_EQ(game->AccumulatedScore, 1) << "nothing was paid twice";
}

TEST_F(LifecycleTest, ThePasswordFieldIsEmptyAfterEverySignInAttemptAndAfterASignOut) {
    ToGameMenu();
    Tap("Game/GameMenu/Settings");
    Frames(20);
    Tap("Game/MainMenu/Account");
    Frames(20);
    // The references are held through all attempts, so the checks look at the same two fields each
    // time.
    auto& email = Get<platform::InputField>("Game/MainMenu/SignIn/Email");
    auto& password = Get<platform::InputField>("Game/MainMenu/SignIn/Password");
    Tap("Game/MainMenu/SignIn/DisplayName");
    platform::UiInput::Type("Ann");
    Tap("Game/MainMenu/SignIn/Email");
    // Without an @ the address is refused, which makes this the failed attempt.
    platform::UiInput::Type("ann.example.org");
    Tap("Game/MainMenu/SignIn/Password");
    platform::UiInput::Type("first secret");
    Tap("Game/MainMenu/SignIn/Submit");
    Frames(2);
    ASSERT_EQ(Get<platform::Text>("Game/MainMenu/SignIn/Status").GetText(), "EMAIL ADDRESS NOT VALID!");
    EXPECT_EQ(password.GetText(), "") << "after a failed attempt";
    EXPECT_EQ(email.GetText(), "ann.example.org") << "the address may stay to be mended";

    // Replaces the whole address, where typing would need the field to be tapped first.
    email.SetText("ann@example.org");
    Tap("Game/MainMenu/SignIn/Password");
    platform::UiInput::Type("second secret");
    Tap("Game/MainMenu/SignIn/Submit");
    Frames(20);
    // The button's label is the sign that the attempt succeeded; only then does the empty field
    // below say something about a success.
    ASSERT_EQ(Get<platform::Text>("Game/MainMenu/Account/Label").GetText(), "SIGN OUT");
    EXPECT_EQ(password.GetText(), "") << "after a successful attempt";

    // The field is already empty after the sign-in, so it is filled again directly. Otherwise the
    // last check would pass even if signing out cleared nothing.
    password.SetText("left behind");
    Tap("Game/MainMenu/Account");
    Frames(20);
    Tap("Game/MainMenu/SignOut/Submit");
    Frames(20);
    ASSERT_EQ(Get<platform::Text>("Game/MainMenu/Account/Label").GetText(), "SIGN IN");
    EXPECT_EQ(password.GetText(), "") << "after the sign-out";
}

} // namespace
} // namespace zeroin::testing
