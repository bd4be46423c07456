/*
 * Manages the ownership of coroutine frames and routes a wait to the running engine or, when a
 * routine awaits another, to that routine's list of waiters.
 */
#include "platform/engine/Routine.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"

namespace zeroin::platform {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) {
            handle.destroy();
        }
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle) {
        handle.destroy();
    }
}

bool RoutineHandle::IsFinished() const {
    const auto locked = state.lock();
    // An expired record counts as finished, so a default handle reports true.
    return !locked || locked->finished;
}

namespace detail {

void Suspend(RoutineState& state,
             const std::variant<WaitNextFrame, WaitEndOfFrame, WaitSeconds, WaitUntil>& wait) {
    state.wait = wait;
    EngineContext::Current().RunningEngine().Suspend(state);
}

void SuspendOn(RoutineState& state, const std::shared_ptr<RoutineState>& awaited) {
    // Locking self gives the list shared ownership, so the waiting record lives at least as long
    // as its entry.
    awaited->waiters.push_back(state.self.lock());
}

} // namespace detail

void WaitInstructionAwaiter::await_suspend(Routine::Handle h) {
    // Widens the three-way variant to the four-way one that detail::Suspend takes.
    std::visit([&](const auto& wait) { detail::Suspend(*h.promise().state, wait); }, instruction);
}

} // namespace zeroin::platform
