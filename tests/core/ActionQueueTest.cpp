/*
 * Pins down the frame in which each step of an ActionQueue runs and when its host object appears
 * and goes. Tests queue delegates, waits and routines that append to a shared trace, then advance
 * the engine by chosen time steps and compare the trace. Hosts are found by the name "[Action]: "
 * plus the queue's name, so a count of 0 shows that the queue has cleaned up. The ActionTemplates
 * helpers are checked in the same way.
 */
#include "core/ActionQueue.hpp"

#include "../support/GameFixture.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zeroin {
namespace {

using platform::Engine;
using platform::Routine;
using platform::WaitInstruction;

class ActionQueueTest : public ::testing::Test {
protected:
    std::size_t HostsNamed(const std::string& name) const {
        std::size_t count = 0;
        for (auto* object : engine.Objects()) {
            count += object->Name() == name ? 1 : 0;
        }
        return count;
    }

    Engine engine;
    std::vector<std::string> trace;
};

// With nothing to wait for, the queue is over before Start returns, yet Start still returns a host
// pointer. It is compared with null only, as its object is already gone from the engine.
TEST_F(ActionQueueTest, EmptyQueueEndsInsideStart) {
    auto queue = std::make_shared<ActionQueue>("Empty", false);
    auto* host = queue->Start();
    EXPECT_NE(host, nullptr);
    EXPECT_FALSE(queue->IsStarted());
    EXPECT_EQ(HostsNamed("[Action]: Empty"), 0U);
}

TEST_F(ActionQueueTest, DelegatesRunOnePerFrameAndTheHostGoesAfterTheLast) {
    auto queue = std::make_shared<ActionQueue>("Steps", false);
    queue->AddAction([&] { trace.push_back("first"); });
    queue->AddAction([&] { trace.push_back("second"); });
    auto* host = queue->Start();
    EXPECT_EQ(trace, std::vector<std::string>{"first"}) << "a leading delegate runs inside Start";
    EXPECT_EQ(queue->Start(), host) << "a second Start changes nothing";
    EXPECT_EQ(HostsNamed("[Action]: Steps"), 1U);

    // The second delegate runs in this frame, but the queue counts as started until the next one,
    // which finds no step left and removes the host.
    engine.Step(0.1F);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(queue->IsStarted());
    engine.Step(0.1F);
    EXPECT_FALSE(queue->IsStarted());
    EXPECT_EQ(HostsNamed("[Action]: Steps"), 0U);
}

TEST_F(ActionQueueTest, StepsOfEveryKindRunInOrder) {
    auto queue = std::make_shared<ActionQueue>("Kinds", false);
    queue->AddAction(WaitInstruction{platform::WaitSeconds{0.5F}});
    // The trace is passed as a parameter, not captured: the lambda is a temporary that dies before
    // the coroutine resumes, while parameters live in the coroutine's own frame.
    queue->AddAction([](std::vector<std::string>& t) -> Routine {
        t.push_back("routine-begin");
        co_await platform::WaitNextFrame{};
        t.push_back("routine-end");
    }(trace));
    queue->AddAction([&] { trace.push_back("after-routine"); });
    queue->Start();
    engine.Step(0.3F);
    EXPECT_TRUE(trace.empty());
    // 0.3 + 0.3 = 0.6 s passes the 0.5 s wait, and the routine begins in that same frame.
    engine.Step(0.3F);
    EXPECT_EQ(trace, std::vector<std::string>{"routine-begin"});
    // A routine that finishes hands over within the frame, so the delegate after it runs without
    // another step.
    engine.Step(0.1F);
    EXPECT_EQ(trace, (std::vector<std::string>{"routine-begin", "routine-end", "after-routine"}));
}

TEST_F(ActionQueueTest, StopEndsTheRunningRoutineAndARestartUsesANewHost) {
    auto queue = std::make_shared<ActionQueue>("Stoppable", false);
    queue->AddAction([](std::vector<std::string>& t) -> Routine {
        co_await platform::WaitSeconds{1.0F};
        t.push_back("old routine finished");
    }(trace));
    queue->AddAction([&] { trace.push_back("old step"); });
    auto* oldHost = queue->Start();
    // The id is read while the host still exists; after Stop the old pointer must not be followed.
    const auto oldHostId = oldHost->Owner().Id();

    queue->Stop();
    EXPECT_FALSE(queue->IsStarted());
    EXPECT_EQ(queue->Count(), 0U);
    queue->AddAction([&] { trace.push_back("new step"); });
    auto* newHost = queue->Start();
    EXPECT_NE(newHost->Owner().Id(), oldHostId);
    EXPECT_EQ(engine.FindById(oldHostId), nullptr);

    // Twenty steps of 0.1 s make 2 s, well past the old routine's 1 s wait, so a routine that had
    // survived Stop would show in the trace.
    for (int i = 0; i < 20; ++i) {
        engine.Step(0.1F);
    }
    EXPECT_EQ(trace, std::vector<std::string>{"new step"});
}

TEST_F(ActionQueueTest, DroppedQueueRunsToItsEndAndSurvivesASceneLoad) {
    {
        auto queue = std::make_shared<ActionQueue>("Dropped", true);
        queue->AddAction(WaitInstruction{platform::WaitSeconds{0.2F}});
        queue->AddAction([&] { trace.push_back("ran"); });
        queue->Start();
    }
    // The test's only shared_ptr is gone by now, so the started queue has to be kept alive
    // elsewhere, through the scene load as well.
    engine.LoadScene();
    engine.Step(0.3F);
    EXPECT_EQ(trace, std::vector<std::string>{"ran"});
}

TEST_F(ActionQueueTest, RunActionNextFrameCallsOnceAtTheEndOfTheFrame) {
    struct Probe : platform::Component {
        std::vector<std::string>* trace = nullptr;
        void Update() override {
            // The trace is empty only at the first update, so the action is queued once however
            // many frames follow.
            if (trace->empty()) {
                ActionTemplates::RunActionNextFrame("X", [t = trace] { t->push_back("action"); });
            }
            trace->push_back("update");
        }
    };
    engine.AddRenderer([&] { trace.push_back("render"); });
    engine.CreateObject("probe").AddComponent<Probe>().trace = &trace;
    engine.Step(0.1F);
    // The action has run, but its host stays until the following frame.
    EXPECT_EQ(HostsNamed("[Action]: X"), 1U);
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "render", "action"}));
    engine.Step(0.1F);
    EXPECT_EQ(HostsNamed("[Action]: X"), 0U);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "action"), 1);
}

TEST_F(ActionQueueTest, RunActionAfterSecondsWaitsGameTime) {
    ActionTemplates::RunActionAfterSeconds("Later", 1.0F, [&] { trace.push_back("later"); });
    for (int i = 0; i < 9; ++i) {
        engine.Step(0.1F);
    }
    EXPECT_TRUE(trace.empty());
    // Nine steps reach 0.9 s; 0.11 brings the total to 1.01, clear of float rounding around 1.0.
    engine.Step(0.11F);
    EXPECT_EQ(trace, std::vector<std::string>{"later"});
}

TEST_F(ActionQueueTest, PausedQueueHoldsItsStepsUntilResumed) {
    auto queue = std::make_shared<ActionQueue>("Paused", false);
    queue->AddAction(WaitInstruction{platform::WaitNextFrame{}});
    queue->AddAction([&] { trace.push_back("step"); });
    queue->Start();
    queue->Pause();
    // Unpaused, the one-frame wait would be over within these five frames.
    for (int i = 0; i < 5; ++i) {
        engine.Step(0.1F);
    }
    EXPECT_TRUE(trace.empty());
    queue->Resume();
    engine.Step(0.1F);
    EXPECT_EQ(trace, std::vector<std::string>{"step"});
}

} // namespace
} // namespace zeroin
