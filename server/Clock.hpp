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

} // namespace zeroin::server
