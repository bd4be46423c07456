/*
 * Connects C++ coroutines to the engine's scheduler. A Routine owns a coroutine frame until
 * Release hands it over, and RoutineState is the shared record that the frame's promise points
 * back to. A co_await on a wait or on a RoutineHandle builds an awaiter whose await_suspend finds
 * that record through the promise, then gives it to the engine or adds it to the awaited routine's
 * waiters. The promise's state must therefore be set before the first co_await that suspends.
 */
#pragma once

#include "platform/engine/Coroutine.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace zeroin::platform {

class Component;
struct RoutineState;

// A resumable sequence of waits, written as a coroutine. It does nothing until a component starts it;
// starting runs its first step at once.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::exception_ptr failure;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Staying suspended at the end keeps the frame, and the failure stored in it, readable
        // until the handle is destroyed.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Keeps the exception instead of letting it leave the resume call, so it surfaces only
        // where failure is read.
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(handle); }
    // Gives up ownership: the destructor then has nothing to destroy, and the caller must see that
    // the frame is destroyed.
    Handle Release() { return std::exchange(handle, {}); }

private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

// What a suspended routine waits for.
struct WaitNextFrame {};
struct WaitEndOfFrame {};
struct WaitSeconds {
    float seconds = 0.0F;
};
struct WaitUntil {
    std::function<bool()> condition;
};
using WaitInstruction = std::variant<WaitNextFrame, WaitEndOfFrame, WaitSeconds>;

// The engine's record of one started routine.
struct RoutineState {
    Routine::Handle handle;
    // Weak, because a strong pointer to itself would keep the record alive for ever.
    std::weak_ptr<RoutineState> self;
    Component* host = nullptr;
    std::variant<WaitNextFrame, WaitEndOfFrame, WaitSeconds, WaitUntil> wait;
    std::uint64_t issuedFrame = 0;
    double resumeAt = 0.0;
    // The records of routines that co_await this one, added by SuspendOn.
    std::vector<std::shared_ptr<RoutineState>> waiters;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

// A started routine, as seen by others: it can be awaited and asked whether it has finished.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state(std::move(s)) {}

    bool IsFinished() const;
    std::shared_ptr<RoutineState> Lock() const { return state.lock(); }

private:
    std::weak_ptr<RoutineState> state;
};

namespace detail {

void Suspend(RoutineState& state,
             const std::variant<WaitNextFrame, WaitEndOfFrame, WaitSeconds, WaitUntil>& wait);
void SuspendOn(RoutineState& state, const std::shared_ptr<RoutineState>& awaited);

template <typename Wait> struct WaitAwaiter {
    Wait wait;
    // Readiness is not tested here, so even a wait of zero seconds suspends.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { Suspend(*h.promise().state, wait); }
    void await_resume() const noexcept {}
};

struct RoutineAwaiter {
    // Keeps the awaited record alive for as long as the co_await is suspended.
    std::shared_ptr<RoutineState> awaited;
    // Awaiting a routine that has finished, or whose record has gone, continues at once without
    // joining its waiters.
    bool await_ready() const noexcept { return !awaited || awaited->finished; }
    void await_suspend(Routine::Handle h) { SuspendOn(*h.promise().state, awaited); }
    void await_resume() const noexcept {}
};

} // namespace detail

inline detail::WaitAwaiter<WaitNextFrame> operator co_await(WaitNextFrame w) {
    return {w};
}
inline detail::WaitAwaiter<WaitEndOfFrame> operator co_await(WaitEndOfFrame w) {
    return {w};
}
inline detail::WaitAwaiter<WaitSeconds> operator co_await(WaitSeconds w) {
    return {w};
}
inline detail::WaitAwaiter<WaitUntil> operator co_await(WaitUntil w) {
    return {std::move(w)};
}
inline detail::RoutineAwaiter operator co_await(const RoutineHandle& h) {
    return {h.Lock()};
}

// Waits on any of the three plain instructions.
struct WaitInstructionAwaiter {
    // Which wait it holds is known only at run time, so await_suspend picks it with std::visit.
    WaitInstruction instruction;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
inline WaitInstructionAwaiter operator co_await(WaitInstruction w) {
    return {w};
}

} // namespace zeroin::platform
