#pragma once

#include <chrono>
#include <cstdint>

namespace zeroin::server {

// Wall-clock microseconds since the Unix epoch: the unit of every time the storage keeps.
inline std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Seconds, as the configuration gives durations, in the storage's unit.
inline std::int64_t Micros(double seconds) {
    return static_cast<std::int64_t>(seconds * 1e6);
}

} // namespace zeroin::server
