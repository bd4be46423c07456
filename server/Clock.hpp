#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zeroin::server {

// Wall-clock microseconds since the Unix epoch: the unit of every time the storage keeps. Tests move it
// (see TestClockFile()).
std::int64_t NowMicros();

// The file named by the environment variable ZEROIN_TEST_CLOCK_FILE, when it is set: it holds a whole
// number of seconds that NowMicros() adds to the system clock, read again on every call, so that tests
// can move a running server's clock (across midnight, to next Monday). Nothing in production.
const std::optional<std::string>& TestClockFile();

// Seconds, as the configuration gives durations, in the storage's unit.
inline std::int64_t Micros(double seconds) {
    return static_cast<std::int64_t>(seconds * 1e6);
}

} // namespace zeroin::server
