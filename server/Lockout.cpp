/*
 * Two in-memory guards keyed by a string, each with its own mutex and with times passed in by the
 * caller. Lockout collects failure times per subject and turns enough of them into a lock, while
 * RateLimiter spends tokens that refill with time. Both clear out idle entries during ordinary
 * calls, so neither needs a timer.
 */
#include "server/Lockout.hpp"

#include <algorithm>

namespace zeroin::server {

Lockout::Lockout(int maxFailures, Clock::duration window, Clock::duration lockDuration)
    : maxFailures(maxFailures), window(window), lockDuration(lockDuration) {}

// Relies on failures being in time order, oldest first. A failure exactly one window old is
// already dropped.
void Lockout::Prune(State& state, Clock::time_point now) const {
    while (!state.failures.empty() && state.failures.front() <= now - window) {
        state.failures.pop_front();
    }
}

void Lockout::Sweep(Clock::time_point now) {
    // Subjects with nothing left to remember are dropped now and then, so memory follows the recent attackers
    // only.
    if (now - lastSweep < window) {
        return;
    }
    lastSweep = now;
    for (auto it = subjects.begin(); it != subjects.end();) {
        Prune(it->second, now);
        // A locked subject has an empty failure list, so the lock time must be checked too or the
        // sweep would end locks early.
        if (it->second.failures.empty() && it->second.lockedUntil <= now) {
            it = subjects.erase(it);
        } else {
            ++it;
        }
    }
}

bool Lockout::IsLocked(const std::string& subject, Clock::time_point now) {
    std::lock_guard lock(mutex);
    auto found = subjects.find(subject);
    // The lock is over at lockedUntil itself. Using find keeps a mere question from creating an
    // entry.
    return found != subjects.end() && found->second.lockedUntil > now;
}

bool Lockout::RecordFailure(const std::string& subject, Clock::time_point now) {
    std::lock_guard lock(mutex);
    Sweep(now);
    // Taken after the sweep, which could erase the entry this refers to.
    State& state = subjects[subject];
    // Failures during a lock are not counted and do not extend it.
    if (state.lockedUntil > now) {
        return false;
    }
    Prune(state, now);
    state.failures.push_back(now);
    // With maxFailures at 3, two failures within the window return false and the third locks.
    if (static_cast<int>(state.failures.size()) >= maxFailures) {
        state.failures.clear();
        state.lockedUntil = now + lockDuration;
        return true;
    }
    return false;
}

void Lockout::Clear(const std::string& subject) {
    std::lock_guard lock(mutex);
    auto found = subjects.find(subject);
    // A running lock stays, so clearing a subject cannot cut it short.
    if (found != subjects.end() && found->second.lockedUntil <= Clock::now()) {
        subjects.erase(found);
    }
}

// A burst below one token would never let a request through, so it is raised to 1.
RateLimiter::RateLimiter(double perSecond, double burst)
    : perSecond(perSecond), burst(std::max(burst, 1.0)) {}

bool RateLimiter::Allow(const std::string& client, Clock::time_point now) {
    std::lock_guard lock(mutex);
    if (now - lastSweep > std::chrono::minutes(1)) {
        lastSweep = now;
        // A bucket that has refilled equals the full one a new client gets, so dropping it changes
        // no answer.
        std::erase_if(buckets, [&](const auto& entry) {
            const double seconds = std::chrono::duration<double>(now - entry.second.updated).count();
            return entry.second.tokens + seconds * perSecond >= burst;
        });
    }
    auto [it, inserted] = buckets.try_emplace(client, Bucket{burst, now});
    Bucket& bucket = it->second;
    if (!inserted) {
        const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
        // At 2 tokens a second, 0.4 tokens become 1.4 after half a second: one request passes and
        // 0.4 remain.
        bucket.tokens = std::min(burst, bucket.tokens + seconds * perSecond);
        // Moved even when the request is refused, or the same time would be credited twice.
        bucket.updated = now;
    }
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

} // namespace zeroin::server
