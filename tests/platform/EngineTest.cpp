#include "platform/engine/Engine.hpp"

#include "../support/GameFixture.hpp"
#include "platform/engine/MainThreadQueue.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeroin::platform {
namespace {

using Trace = std::vector<std::string>;

// Writes each hook and routine step into the trace.
class Tracer : public Component {
public:
    Tracer(Trace& t, std::string n) : trace(t), name(std::move(n)) {}

    // Each co_await splits the routine: the part before it runs at once, and the rest runs when
    // the engine reaches that point of a frame. The trace entries mark where each part ran.
    Routine Waits() {
        trace.push_back(name + ":routine-start");
        co_await WaitNextFrame{};
        trace.push_back(name + ":next-frame");
        co_await WaitEndOfFrame{};
        trace.push_back(name + ":end-of-frame");
    }

    bool throwInUpdate = false;

protected:
    void OnEnable() override { trace.push_back(name + ":enable"); }
    void OnDisable() override { trace.push_back(name + ":disable"); }
    void Start() override { trace.push_back(name + ":start"); }
    void Update() override {
        trace.push_back(name + ":update");
        // The throw comes after the trace entry, so the trace shows that the hook was reached even
        // when it fails.
        if (throwInUpdate) {
            throw std::runtime_error("update failed");
        }
    }

private:
    Trace& trace;
    std::string name;
};

// The flag is the caller's own variable, so it has to outlive the routine that sets it.
Routine WaitSecondsThenMark(float seconds, bool& done) {
    co_await WaitSeconds{seconds};
    done = true;
}

TEST(Engine, FrameRunsItsPhasesInOrder) {
    Trace trace;
    Engine engine;
    engine.AddRenderer([&] { trace.push_back("render"); });
    auto& tracer = engine.CreateObject("a").AddComponent<Tracer>(trace, "a");
    EXPECT_EQ(trace, Trace{"a:enable"});

    tracer.StartRoutine(tracer.Waits());
    EXPECT_EQ(trace.back(), "a:routine-start") << "starting a routine runs its first step at once";

    trace.clear();
    engine.Step(0.016F);
    // One step covers the whole frame: Start, Update, routines waiting for the next frame,
    // rendering, then routines waiting for the frame's end.
    EXPECT_EQ(trace, (Trace{"a:start", "a:update", "a:next-frame", "render", "a:end-of-frame"}));
    trace.clear();
    engine.Step(0.016F);
    // Start does not run again and the routine has finished, which leaves the update and the
    // render.
    EXPECT_EQ(trace, (Trace{"a:update", "render"}));
}

TEST(Engine, FrameDurationIsCappedAndTimeAccumulates) {
    Engine engine;
    engine.Step(5.0F);
    // A frame of 5 seconds counts as the maximum, 1/3 of a second by the sum below. The clock
    // moves by the capped length as well: 1/3 + 0.25 is about 0.583, not 5.25.
    EXPECT_FLOAT_EQ(engine.DeltaTime(), Engine::MaxFrameDuration);
    engine.Step(0.25F);
    EXPECT_FLOAT_EQ(engine.DeltaTime(), 0.25F);
    EXPECT_NEAR(engine.Time(), 1.0 / 3.0 + 0.25, 1e-6);
    EXPECT_EQ(engine.FrameCount(), 2U);
}

TEST(Engine, WaitsCountGameTimeAndConditions) {
    Trace trace;
    Engine engine;
    auto& host = engine.CreateObject("host").AddComponent<Tracer>(trace, "h");
    bool secondsDone = false;
    host.StartRoutine(WaitSecondsThenMark(1.0F, secondsDone));
    bool flag = false;
    bool conditionDone = false;
    // The flags are passed as parameters and not captured. A coroutine keeps its parameters in its
    // own frame, but captures stay in the lambda object, a temporary that is gone after this
    // statement while the routine still waits.
    host.StartRoutine([](bool& f, bool& d) -> Routine {
        co_await WaitUntil{[&f] { return f; }};
        d = true;
    }(flag, conditionDone));

    // Three steps add up to 0.9 seconds, short of the 1.0 awaited; the fourth brings 1.2 and ends
    // the wait.
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.3F);
    }
    EXPECT_FALSE(secondsDone);
    engine.Step(0.3F);
    EXPECT_TRUE(secondsDone);

    EXPECT_FALSE(conditionDone);
    flag = true;
    engine.Step(0.01F);
    EXPECT_TRUE(conditionDone);
}

// A component whose own change is due at a set time of the engine's clock.
class DueAt : public Component {
public:
    double at = Component::NoChangeDue;
    double NextChangeIn() const override { return at - Owner().GetEngine().Time(); }
};

TEST(Engine, NextStepIsDueAtTheEarliestWaitOrComponentChangeAndNeverWhenNothingWaits) {
    Engine engine;
    engine.Step(0.016F);
    engine.Step(0.016F);
    EXPECT_EQ(engine.NextStepDue(), Component::NoChangeDue) << "an empty scene waits for input";

    auto& host = engine.CreateObject("host").AddComponent<DueAt>();
    EXPECT_EQ(engine.NextStepDue(), 0.0) << "its first-frame step";
    engine.Step(0.016F);
    EXPECT_EQ(engine.NextStepDue(), 0.0) << "a step that ran something is followed by a frame";
    bool done = false;
    host.StartRoutine(WaitSecondsThenMark(2.0F, done));
    engine.Step(0.016F);
    EXPECT_NEAR(engine.NextStepDue(), 2.0 - 0.016, 1e-6);

    host.at = engine.Time() + 0.5;
    EXPECT_NEAR(engine.NextStepDue(), 0.5, 1e-6) << "the component's change comes first";
    host.at = Component::NoChangeDue;

    // The sleep until the timer is game time, but no frame's: the step that follows is short.
    engine.PassIdleTime(engine.NextStepDue());
    EXPECT_EQ(engine.NextStepDue(), 0.0);
    const auto frames = engine.FrameCount();
    engine.Step(0.016F);
    EXPECT_TRUE(done) << "the timer fires in the first step after the sleep";
    EXPECT_FLOAT_EQ(engine.DeltaTime(), 0.016F);
    EXPECT_EQ(engine.FrameCount(), frames + 1);
    engine.Step(0.016F);
    EXPECT_EQ(engine.NextStepDue(), Component::NoChangeDue);
}

TEST(Engine, NextStepIsDueAtOnceForFrameWaitsConditionsAndReplies) {
    Engine engine;
    auto& host = engine.CreateObject("host").AddComponent<DueAt>();
    engine.Step(0.016F);
    engine.Step(0.016F);
    ASSERT_EQ(engine.NextStepDue(), Component::NoChangeDue);

    bool flag = false;
    host.StartRoutine([](bool& f) -> Routine { co_await WaitUntil{[&f] { return f; }}; }(flag));
    engine.Step(0.016F);
    engine.Step(0.016F);
    EXPECT_EQ(engine.NextStepDue(), 0.0) << "a condition is tested every frame";
    flag = true;
    engine.Step(0.016F);
    engine.Step(0.016F);
    ASSERT_EQ(engine.NextStepDue(), Component::NoChangeDue);

    int woken = 0;
    engine.MainThread()->SetWake([&woken] { ++woken; });
    bool replied = false;
    engine.MainThread()->Post([&replied] { replied = true; });
    EXPECT_EQ(woken, 1) << "the post wakes the sleeping loop";
    EXPECT_EQ(engine.NextStepDue(), 0.0);
    engine.Step(0.016F);
    EXPECT_TRUE(replied);
    engine.MainThread()->SetWake(nullptr);
}

TEST(Engine, RoutineAwaitsAnotherRoutine) {
    Trace trace;
    Engine engine;
    auto& host = engine.CreateObject("host").AddComponent<Tracer>(trace, "h");
    bool innerDone = false;
    const RoutineHandle inner = host.StartRoutine(WaitSecondsThenMark(0.5F, innerDone));
    bool outerDone = false;
    host.StartRoutine([](RoutineHandle awaited, bool& done) -> Routine {
        co_await awaited;
        done = true;
    }(inner, outerDone));
    // After 0.3 seconds the inner wait of 0.5 is still running. The next step reaches 0.6, and the
    // inner routine and the one awaiting it both finish within that same step.
    engine.Step(0.3F);
    EXPECT_FALSE(outerDone);
    engine.Step(0.3F);
    EXPECT_TRUE(innerDone);
    EXPECT_TRUE(outerDone);
    EXPECT_TRUE(inner.IsFinished());
}

TEST(Engine, DestroyingTheHostEndsItsRoutines) {
    Trace trace;
    Engine engine;
    auto& object = engine.CreateObject("host");
    auto& host = object.AddComponent<Tracer>(trace, "h");
    bool done = false;
    const RoutineHandle routine = host.StartRoutine(WaitSecondsThenMark(0.1F, done));
    engine.Destroy(object);
    // The routine ends with Destroy itself, before another frame runs. The later step of 1.0 would
    // have satisfied its 0.1 second wait, so done staying false shows that it was never resumed.
    EXPECT_TRUE(routine.IsFinished());
    EXPECT_FALSE(engine.Exists(&object));
    engine.Step(1.0F);
    EXPECT_FALSE(done);
    EXPECT_EQ(engine.Find("host"), nullptr);
}

TEST(Engine, SceneLoadKeepsOnlyObjectsMarkedToSurvive) {
    Engine engine;
    auto& kept = engine.CreateObject("kept");
    auto& child = engine.CreateObject("child");
    child.SetParent(&kept);
    engine.CreateObject("dropped");
    // Only the parent is marked; the child survives the load because it hangs below it.
    engine.KeepAcrossLoads(kept);
    engine.LoadScene();
    EXPECT_NE(engine.Find("kept"), nullptr);
    EXPECT_NE(engine.Find("child"), nullptr);
    EXPECT_EQ(engine.Find("dropped"), nullptr);
}

TEST(Engine, DeactivatingAParentDisablesItsChildrenComponents) {
    Trace trace;
    Engine engine;
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child");
    child.SetParent(&parent);
    auto& tracer = child.AddComponent<Tracer>(trace, "c");
    // Drops the enable entry written by AddComponent, so the trace holds just what the parent's
    // changes cause.
    trace.clear();
    parent.SetActive(false);
    EXPECT_FALSE(tracer.IsActiveAndEnabled());
    engine.Step(0.1F);
    parent.SetActive(true);
    engine.Step(0.1F);
    // The step taken while the parent was inactive adds nothing. Start had not run by then, so it
    // is held back until the first step after the parent is active again.
    EXPECT_EQ(trace, (Trace{"c:disable", "c:enable", "c:start", "c:update"}));
}

TEST(Engine, FailureInAHookIsLoggedAndTheFrameGoesOn) {
    zeroin::testing::LogCapture log;
    Trace trace;
    Engine engine;
    auto& failing = engine.CreateObject("a").AddComponent<Tracer>(trace, "a");
    // The failing object is made first, so b's update can come last only if the frame carried on
    // after the exception.
    failing.throwInUpdate = true;
    engine.CreateObject("b").AddComponent<Tracer>(trace, "b");
    engine.Step(0.1F);
    EXPECT_EQ(trace.back(), "b:update");
    ASSERT_EQ(log.entries.size(), 1U);
    EXPECT_EQ(log.entries[0].level, Log::Level::Error);
    EXPECT_NE(log.entries[0].text.find("update failed"), std::string::npos);
}

} // namespace
} // namespace zeroin::platform
