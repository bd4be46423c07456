#include "platform/engine/MainThreadQueue.hpp"

#include "platform/engine/Engine.hpp"

#include <utility>

namespace zeroin::platform {

void MainThreadQueue::Post(std::function<void()> call) {
    std::function<void()> wakeLoop;
    {
        const std::lock_guard lock(mutex);
        pending.push_back(std::move(call));
        wakeLoop = wake;
    }
    if (wakeLoop) {
        wakeLoop();
    }
}

void MainThreadQueue::SetWake(std::function<void()> value) {
    const std::lock_guard lock(mutex);
    wake = std::move(value);
}

bool MainThreadQueue::HasPending() const {
    const std::lock_guard lock(mutex);
    return !pending.empty();
}

std::size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> calls;
    {
        const std::lock_guard lock(mutex);
        // Running the calls after the lock is released lets them Post again without deadlocking.
        calls.swap(pending);
    }
    for (auto& call : calls) {
        Engine::Guard("main-thread call", call);
    }
    return calls.size();
}

} // namespace zeroin::platform
