#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zeroin::server {

// Failed sign-ins per subject (an address, or a client address) over a sliding window. Reaching the
// limit locks the subject for a while; the failures that led to the lock are forgotten, so once the
// lock ends a single new mistake does not lock again.
class Lockout {
public:
    using Clock = std::chrono::steady_clock;

    Lockout(int maxFailures, Clock::duration window, Clock::duration lockDuration);

    bool IsLocked(const std::string& subject, Clock::time_point now);
    // Counts a failure; true when it locked the subject.
    bool RecordFailure(const std::string& subject, Clock::time_point now);
    void Clear(const std::string& subject);

private:
    struct State {
        std::deque<Clock::time_point> failures;
        Clock::time_point lockedUntil{};
    };
    void Prune(State& state, Clock::time_point now) const;
    void Sweep(Clock::time_point now);

    int maxFailures;
    Clock::duration window;
    Clock::duration lockDuration;
    std::mutex mutex;
    std::unordered_map<std::string, State> subjects;
    Clock::time_point lastSweep{};
};

// A token bucket per client address.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perSecond, double burst);
    bool Allow(const std::string& client, Clock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated{};
    };
    double perSecond;
    double burst;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    Clock::time_point lastSweep{};
};

} // namespace zeroin::server
