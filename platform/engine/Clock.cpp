/*
 * Supplies the current instant, from a replaceable source held by the engine context or else the
 * system clock, and breaks an instant down into local calendar fields and ticks.
 */
#include "platform/engine/Clock.hpp"

#include "platform/engine/EngineContext.hpp"

#include <ctime>
#include <utility>

namespace zeroin::platform {

namespace {

// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t UnixEpochTicks = 621355968000000000;
constexpr std::int64_t TicksPerSecond = 10000000;

} // namespace

std::chrono::system_clock::time_point Clock::Now() {
    const auto& source = EngineContext::Current().ClockSource();
    return source ? source() : std::chrono::system_clock::now();
}

LocalDateTime Clock::ToLocal(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Rounds towards the earlier second, so the remainder is not negative even before 1970: -0.3 s
    // gives second -1 and 0.7 s left over, which is 7,000,000 ticks.
    const auto seconds = floor<std::chrono::seconds>(when);
    const std::time_t epochSeconds = system_clock::to_time_t(seconds);
    std::tm parts{};
    ::localtime_r(&epochSeconds, &parts);
    const auto sub = duration_cast<nanoseconds>(when - seconds).count() / 100;
    LocalDateTime local;
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    // The offset is in seconds east of UTC, so the ticks agree with the local fields: one hour
    // ahead adds 3600 * 10,000,000 ticks.
    local.ticks =
        UnixEpochTicks + (static_cast<std::int64_t>(epochSeconds) + parts.tm_gmtoff) * TicksPerSecond + sub;
    return local;
}

Clock::Source Clock::SetSource(Source source) {
    return std::exchange(EngineContext::Current().ClockSource(), std::move(source));
}

} // namespace zeroin::platform
