#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace zeroin::platform {

// Calls posted from any thread, run on the main thread when the frame loop drains the queue.
class MainThreadQueue {
public:
    // Wakes the frame loop from its sleep after each post: the reply is handled at once, not at the next
    // timer. Called on the posting thread.
    void Post(std::function<void()> call);
    void SetWake(std::function<void()> wake);
    bool HasPending() const;

    // Runs the calls posted before this drain began, in the order they were posted; a call posted while
    // draining waits for the next drain. A failing call is logged and the rest still run.
    std::size_t Drain();

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::function<void()> wake;
};

} // namespace zeroin::platform
