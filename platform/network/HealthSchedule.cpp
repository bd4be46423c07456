/*
 * Turns each outcome into the time of the next check; the outcome of a request leaves a check that
 * is still running marked as such.
 */
#include "platform/network/HealthSchedule.hpp"

#include <algorithm>

namespace zeroin::platform {

bool HealthSchedule::RecordCheck(bool reachable, double now) {
    checking = false;
    return Record(reachable, now);
}

bool HealthSchedule::RecordRequest(bool reachable, double now) {
    return Record(reachable, now);
}

bool HealthSchedule::Record(bool reachable, double now) {
    const bool changed = reachable != available;
    available = reachable;
    if (reachable) {
        retry = options.firstRetry;
        nextCheck = now + options.interval;
    } else {
        // With the default options, successive failures wait 0.5, 1, 2, 4, 8, 16 and then 30
        // seconds.
        nextCheck = now + retry;
        retry = std::min(retry * 2.0, options.longestRetry);
    }
    return changed;
}

} // namespace zeroin::platform
