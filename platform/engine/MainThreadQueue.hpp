#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace zeroin::platform {

// Calls posted from any thread, run on the main thread when the frame loop drains the queue.
class MainThreadQueue {
public:
    void Post(std::function<void()> call);

    // Runs the calls posted before this drain began, in the order they were posted; a call posted while
    // draining waits for the next drain. A failing call is logged and the rest still run.
    std::size_t Drain();

private:
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
};

} // namespace zeroin::platform
