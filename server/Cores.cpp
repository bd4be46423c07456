#include "server/Cores.hpp"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace zeroin::server {

namespace {

// The most threads of either kind a setting accepts.
constexpr int MaxThreads = 256;

} // namespace

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int DefaultNetworkThreads() {
    return std::min(MaxThreads, UsableCores());
}

int DefaultWorkerThreads() {
    return std::min(MaxThreads, 2 * UsableCores());
}

} // namespace zeroin::server
