#pragma once

#include "core/ActionRunner.hpp"
#include "platform/engine/Routine.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zeroin {

// A first-in, first-out list of steps run one after another on a host object that the queue creates when
// started and removes when the list runs empty. Always held by a shared pointer: the running queue keeps
// itself alive, so a queue dropped by its creator still runs to its end.
class ActionQueue : public std::enable_shared_from_this<ActionQueue> {
public:
    class Action {
    public:
        explicit Action(std::function<void()> action);
        explicit Action(platform::Routine routine);
        explicit Action(platform::WaitInstruction instruction);
        explicit Action(platform::RoutineHandle running);

        const std::string& GetActionType() const { return actionType; }
        const std::function<void()>& GetActionDelegate() const { return actionDelegate; }
        platform::Routine& GetActionRoutine() { return actionRoutine; }
        const std::optional<platform::WaitInstruction>& GetActionWaitInstruction() const {
            return actionWaitInstruction;
        }
        const platform::RoutineHandle& GetActionRunningRoutine() const { return actionRunningRoutine; }

    private:
        std::function<void()> actionDelegate;
        platform::Routine actionRoutine;
        std::optional<platform::WaitInstruction> actionWaitInstruction;
        platform::RoutineHandle actionRunningRoutine;
        std::string actionType;
    };

    ActionQueue(const std::string& name, bool dontDestroyOnLoad);

    std::function<void()> AddAction(std::function<void()> action);
    void AddAction(platform::Routine routine);
    platform::WaitInstruction AddAction(platform::WaitInstruction instruction);
    platform::RoutineHandle AddAction(platform::RoutineHandle running);

    zeroin::ActionRunner* Start();
    void Stop();
    void Pause() { isPaused = true; }
    void Resume() { isPaused = false; }

    zeroin::ActionRunner* ActionRunner() const { return runner; }
    const std::string& ActionName() const { return actionName; }
    bool DontDestroyOnLoad() const { return dontDestroyOnLoad; }
    bool IsStarted() const { return isStarted; }
    bool IsPaused() const { return isPaused; }
    std::size_t Count() const { return actions.size(); }

private:
    platform::Routine RoutineRunQueue(std::shared_ptr<ActionQueue> self);
    bool HostExists() const;
    void DestroyHost();

    zeroin::ActionRunner* runner = nullptr;
    std::uint64_t hostId = 0;
    std::deque<Action> actions;
    platform::RoutineHandle routineAction;
    std::string actionName;
    bool dontDestroyOnLoad;
    bool isStarted = false;
    bool isPaused = false;
};

// One-shot delayed calls on queues that nobody keeps.
class ActionTemplates {
public:
    // Calls the action once, at the end of the current frame, after it has been drawn.
    static void RunActionNextFrame(const std::string& name, std::function<void()> action);
    // Calls the action once, after that many seconds of game time.
    static void RunActionAfterSeconds(const std::string& name, float seconds, std::function<void()> action);
};

} // namespace zeroin
