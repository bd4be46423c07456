#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace zeroin::platform {

// The device's wall-clock time in its own time zone.
struct LocalDateTime {
    int year = 1;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // 100-nanosecond ticks since 0001-01-01 00:00 of the local calendar.
    std::int64_t ticks = 0;
};

class Clock {
public:
    using Source = std::function<std::chrono::system_clock::time_point()>;

    static std::chrono::system_clock::time_point Now();
    static LocalDateTime LocalNow() { return ToLocal(Now()); }
    static LocalDateTime ToLocal(std::chrono::system_clock::time_point when);

    // Tests set the time by hand; an empty source restores the system clock. Returns the previous source.
    static Source SetSource(Source source);
};

} // namespace zeroin::platform
