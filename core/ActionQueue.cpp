/*
 * Runs queued steps in order as a coroutine on a host object. Each step is an Action, whose type
 * string tells the run loop which of four payloads to use. Start finds or creates the host and
 * launches the loop, which removes the host once the list is empty; Stop ends it early. The
 * templates build a two-step queue, a wait and then a call, and leave the loop's shared pointer to
 * keep it alive.
 */
#include "core/ActionQueue.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"

namespace zeroin {

using platform::EngineContext;

// Each constructor fills one payload and sets the matching type string. RoutineRunQueue compares
// these strings, and a step whose string matches no branch would be dropped without running.
ActionQueue::Action::Action(std::function<void()> action)
    : actionDelegate(std::move(action)), actionType("Delegate") {}

ActionQueue::Action::Action(platform::Routine routine)
    : actionRoutine(std::move(routine)), actionType("Routine") {}

ActionQueue::Action::Action(platform::WaitInstruction instruction)
    : actionWaitInstruction(instruction), actionType("WaitInstruction") {}

ActionQueue::Action::Action(platform::RoutineHandle running)
    : actionRunningRoutine(std::move(running)), actionType("RunningRoutine") {}

ActionQueue::ActionQueue(const std::string& name, bool dontDestroyOnLoad)
    : actionName("[Action]: " + name), dontDestroyOnLoad(dontDestroyOnLoad) {}

std::function<void()> ActionQueue::AddAction(std::function<void()> action) {
    actions.emplace_back(action);
    return action;
}

void ActionQueue::AddAction(platform::Routine routine) {
    actions.emplace_back(std::move(routine));
}

platform::WaitInstruction ActionQueue::AddAction(platform::WaitInstruction instruction) {
    actions.emplace_back(instruction);
    return instruction;
}

platform::RoutineHandle ActionQueue::AddAction(platform::RoutineHandle running) {
    actions.emplace_back(running);
    return running;
}

// The runner pointer is not reset when the host goes away, so the lookup by id decides whether it
// may still be used.
bool ActionQueue::HostExists() const {
    return runner != nullptr && EngineContext::Current().RunningEngine().FindById(hostId) != nullptr;
}

void ActionQueue::DestroyHost() {
    if (auto* host = EngineContext::Current().RunningEngine().FindById(hostId)) {
        EngineContext::Current().RunningEngine().Destroy(*host);
    }
}

ActionRunner* ActionQueue::Start() {
    // A second call while the queue is running returns the same runner and starts no second loop.
    if (isStarted) {
        return runner;
    }
    isStarted = true;
    isPaused = false;
    auto& engine = EngineContext::Current().RunningEngine();
    if (!HostExists()) {
        auto& host = engine.CreateObject(actionName);
        runner = &host.AddComponent<zeroin::ActionRunner>();
        hostId = host.Id();
        if (dontDestroyOnLoad) {
            engine.KeepAcrossLoads(host);
        }
    }
    // shared_from_this needs a shared pointer that already owns the queue, and throws
    // std::bad_weak_ptr otherwise. The handle is kept for Stop.
    routineAction = runner->StartRoutine(RoutineRunQueue(shared_from_this()));
    return runner;
}

void ActionQueue::Stop() {
    isStarted = false;
    isPaused = false;
    actions.clear();
    if (HostExists()) {
        runner->StopRoutine(routineAction);
        DestroyHost();
    }
}

// The shared pointer parameter keeps the queue alive for as long as its run loop lives.
platform::Routine ActionQueue::RoutineRunQueue([[maybe_unused]] std::shared_ptr<ActionQueue> self) {
    while (true) {
        // Emptiness is tested before the pause, so a paused queue with nothing left still ends.
        // Clearing isStarted lets a later Start launch a new loop.
        if (actions.empty()) {
            isStarted = false;
            isPaused = false;
            DestroyHost();
            co_return;
        }
        // A paused queue holds its list until resumed.
        while (isPaused) {
            co_await platform::WaitNextFrame{};
        }
        // The step is moved out of the list before it runs, so it stays valid across the awaits
        // even if it adds further steps.
        Action action = std::move(actions.front());
        actions.pop_front();
        const auto& type = action.GetActionType();
        if (type == "Delegate") {
            action.GetActionDelegate()();
            // Two delegates in a row therefore run in different frames.
            co_await platform::WaitNextFrame{};
        } else if (type == "Routine") {
            co_await runner->StartRoutine(std::move(action.GetActionRoutine()));
        } else if (type == "WaitInstruction") {
            co_await *action.GetActionWaitInstruction();
        } else if (type == "RunningRoutine") {
            co_await action.GetActionRunningRoutine();
        }
    }
}

void ActionTemplates::RunActionNextFrame(const std::string& name, std::function<void()> action) {
    auto queue = std::make_shared<ActionQueue>(name, true);
    queue->AddAction(platform::WaitInstruction{platform::WaitEndOfFrame{}});
    queue->AddAction(std::move(action));
    queue->Start();
}

void ActionTemplates::RunActionAfterSeconds(const std::string& name, float seconds,
                                            std::function<void()> action) {
    auto queue = std::make_shared<ActionQueue>(name, true);
    queue->AddAction(platform::WaitInstruction{platform::WaitSeconds{seconds}});
    queue->AddAction(std::move(action));
    queue->Start();
}

} // namespace zeroin
