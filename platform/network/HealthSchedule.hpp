#pragma once

namespace zeroin::platform {

// When to ask the service whether it answers: at once, then at a steady interval while it does, and
// with a doubling delay while it does not, so that a player offline costs next to nothing.
class HealthSchedule {
public:
    struct Options {
        double interval = 5.0;
        double firstRetry = 0.5;
        double longestRetry = 30.0;
    };

    explicit HealthSchedule(Options options) : options(options), retry(options.firstRetry) {}

    bool IsDue(double now) const { return !checking && now >= nextCheck; }
    void CheckStarted() { checking = true; }

    // The outcome of a health check or of any request, at the time now in seconds. Returns whether the
    // availability changed.
    bool RecordCheck(bool reachable, double now);
    bool RecordRequest(bool reachable, double now);

    bool IsAvailable() const { return available; }
    double NextCheck() const { return nextCheck; }

private:
    bool Record(bool reachable, double now);

    Options options;
    double retry;
    double nextCheck = 0.0;
    bool available = false;
    bool checking = false;
};

} // namespace zeroin::platform
