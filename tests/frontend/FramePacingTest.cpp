#include "app/sdl/FramePacing.hpp"

#include "core/SettingsData.hpp"
#include "platform/engine/MainThreadQueue.hpp"
#include "platform/ui/UiElement.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

#include <cmath>
#include <limits>
#include <thread>

namespace zeroin::testing {
namespace {

constexpr double Never = std::numeric_limits<double>::infinity();

TEST(FramePacing, WaitFollowsTheFrameRateThePresentAndTheNextDueStep) {
    struct Case {
        const char* what;
        int fps;
        bool presented;
        double spent;
        double due;
        double seconds;
        bool untilEvent;
    };
    const Case cases[] = {
        {"drawn at the game's rate: the rest of the frame, not cut short", 60, true, 0.004, 0.0,
         1.0 / 60 - 0.004, false},
        {"drawn with vsync alone pacing it", -1, true, 0.004, Never, 0.0, false},
        {"nothing drawn, next step due now: a frame, until an event", 60, false, 0.004, 0.0, 1.0 / 60 - 0.004,
         true},
        {"nothing drawn, no frame rate: a frame of the idle rate", -1, false, 0.0, 0.0,
         1.0 / sdl::IdleFrameRate, true},
        {"nothing drawn, a timer in 2 s: until it, or an event", 60, false, 0.004, 2.0, 2.0 - 0.004, true},
        {"nothing drawn, nothing due: until an event", 60, false, 0.004, Never, Never, true},
        {"a frame that overran waits nothing", 60, true, 0.05, 0.0, 0.0, false},
    };
    for (const auto& c : cases) {
        const auto wait = sdl::PlanFrameWait(c.fps, c.presented, c.spent, c.due);
        if (std::isinf(c.seconds)) {
            EXPECT_TRUE(std::isinf(wait.seconds)) << c.what;
        } else {
            EXPECT_NEAR(wait.seconds, c.seconds, 1e-9) << c.what;
        }
        EXPECT_EQ(wait.untilEvent, c.untilEvent) << c.what;
    }
}

// The shipped game on its game menu, left alone.
class IdleTest : public FrontEndFixture {
protected:
    IdleTest() {
        ToGameMenu();
        // Past the first background swap and the fades of the screens shown at start.
        Settle();
    }

    // Frames until one draws nothing and no step is due within a second.
    void Settle() {
        for (int i = 0; i < 2000 && frontEnd->NextFrameDue() <= 1.0; ++i) {
            frontEnd->Frame(Frame);
        }
        ASSERT_GT(frontEnd->NextFrameDue(), 1.0) << "the menu never went idle";
    }

    // What SdlFrontEnd::Run does after sleeping: the time slept is the engine's, then a frame.
    void SleepThenFrame(double seconds) {
        engine.PassIdleTime(seconds);
        frontEnd->Frame(Frame);
    }
};

TEST_F(IdleTest, AnIdleMenuSleepsUntilTheBackgroundsNextSwapAndSwapsThen) {
    const double due = frontEnd->NextFrameDue();
    // The background swap's wait is the only timer on an idle menu.
    EXPECT_LE(due, 60.0);
    const double before = engine.Time();
    SleepThenFrame(due / 2.0);
    EXPECT_FALSE(frontEnd->Renderer().Counts().drawn) << "nothing changes half-way to the timer";
    EXPECT_NEAR(frontEnd->NextFrameDue(), due - (engine.Time() - before), 0.01)
        << "the due time counts the sleep as game time";

    SleepThenFrame(frontEnd->NextFrameDue());
    EXPECT_EQ(frontEnd->NextFrameDue(), 0.0) << "the timer fired: the fade's frames follow";
    bool drawn = false;
    for (int i = 0; i < 5 && !drawn; ++i) {
        frontEnd->Frame(Frame);
        drawn = frontEnd->Renderer().Counts().drawn;
    }
    EXPECT_TRUE(drawn) << "the cross-fade is drawn as soon as it is due";
}

TEST_F(IdleTest, ATapIsAnsweredInTheNextFrameAndThePlaysClockKeepsItAwake) {
    SleepThenFrame(1.0);
    Tap(Tile(0));
    ASSERT_EQ(game->GameState.Value(), GameStateType::Game);
    const float timer = game->TimerValue;
    EXPECT_EQ(frontEnd->NextFrameDue(), 0.0);
    Frames(30);
    EXPECT_EQ(frontEnd->NextFrameDue(), 0.0) << "a running clock is drawn every frame";
    EXPECT_NEAR(timer - game->TimerValue, 30 * Frame, 0.02F) << "the sleep before the tap is not play time";
}

TEST_F(IdleTest, AReplyPostedByAWorkerWakesTheSleepingLoopAndRunsInTheNextFrame) {
    bool ran = false;
    std::thread worker([queue = engine.MainThread(), &ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        queue->Post([&ran] { ran = true; });
    });
    // As Run sleeps with nothing due: with no event queued, only the post can end this.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const double idle = sdl::WaitForNextFrame(sdl::PlanFrameWait(60, false, 0.0, Never));
    worker.join();
    EXPECT_GT(idle, 0.02) << "it slept until the post";
    EXPECT_EQ(frontEnd->NextFrameDue(), 0.0);
    frontEnd->Frame(Frame);
    EXPECT_TRUE(ran);
}

TEST_F(IdleTest, AHeldScreenIsDueWhenItsHoldEndsAndEveryFrameOfItsFade) {
    // Settled, nothing is due within a second (the background's swap comes later).
    auto& results = Get<platform::UiElement>("Game/Results");
    results.HoldShowUntil(engine.Time() + 0.5);
    results.Show(false);
    EXPECT_NEAR(frontEnd->NextFrameDue(), 0.5, 1e-6);
    engine.PassIdleTime(0.5);
    EXPECT_EQ(frontEnd->NextFrameDue(), 0.0) << "the fade in has begun";
}

// The system's wish for reduced motion, changed while the game runs (the browser's setting).
TEST_F(IdleTest, ReducedMotionFollowsTheSystemLiveUnlessThePlayerChose) {
    auto& application = engine.GetApplication();
    ASSERT_FALSE(settings->IsReducedMotion.Value());
    application.SetPrefersReducedMotion(true);
    EXPECT_TRUE(settings->IsReducedMotion.Value()) << "applied at once, with no reload";
    application.SetPrefersReducedMotion(false);
    EXPECT_FALSE(settings->IsReducedMotion.Value());

    // The player's own choice in the menu stands over the system's.
    game->GameState.SetValue(GameStateType::MainMenu);
    Frames(20);
    Tap("Game/MainMenu/Motion");
    ASSERT_TRUE(settings->IsReducedMotion.Value());
    application.SetPrefersReducedMotion(true);
    application.SetPrefersReducedMotion(false);
    EXPECT_TRUE(settings->IsReducedMotion.Value());
    Frames(1);
    EXPECT_EQ(Get<platform::Text>("Game/MainMenu/Motion/Label").GetText(), "MOTION: REDUCED");
}

} // namespace
} // namespace zeroin::testing
