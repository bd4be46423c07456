/*
 * Refills a client's tokens from the time since its last request, so no timer runs, and spends one
 * token per allowed request.
 */
#include "server/RateLimiter.hpp"

#include <algorithm>

namespace zeroin::server {

// A burst under 1 would cap every bucket below the one token a request costs, so nothing would
// pass.
RateLimiter::RateLimiter(double perSecond, double burst)
    : perSecond(perSecond), burst(std::max(burst, 1.0)) {}

bool RateLimiter::Allow(const std::string& client, Clock::time_point now) {
    std::lock_guard lock(mutex);
    if (now - lastSweep > std::chrono::minutes(1)) {
        lastSweep = now;
        // A bucket that would be full by now equals a new one, so dropping it loses nothing.
        std::erase_if(buckets, [&](const auto& entry) {
            const double seconds = std::chrono::duration<double>(now - entry.second.updated).count();
            return entry.second.tokens + seconds * perSecond >= burst;
        });
    }
    auto [it, inserted] = buckets.try_emplace(client, Bucket{burst, now});
    Bucket& bucket = it->second;
    if (!inserted) {
        const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(burst, bucket.tokens + seconds * perSecond);
        bucket.updated = now;
    }
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

} // namespace zeroin::server
