/*
 * Decides, under one lock, whether a client may make another request now; the caller passes in the
 * time.
 */
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zeroin::server {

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
    // Guarded by the mutex, like the buckets; the epoch default lets an early call sweep.
    Clock::time_point lastSweep{};
};

} // namespace zeroin::server
