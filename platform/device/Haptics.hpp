#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zeroin::platform {

// The device's vibration motor: a pattern of milliseconds, on, off, on, ... Where there is none (the
// desktop) nothing happens.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Vibrate(std::span<const std::int32_t> pattern) = 0;
};

class NoHaptics : public Haptics {
public:
    void Vibrate(std::span<const std::int32_t> /*pattern*/) override {}
};

// Keeps every pattern asked for; the tests use it.
class RecordingHaptics : public Haptics {
public:
    void Vibrate(std::span<const std::int32_t> pattern) override {
        patterns.emplace_back(pattern.begin(), pattern.end());
    }
    const std::vector<std::vector<std::int32_t>>& Patterns() const { return patterns; }

private:
    std::vector<std::vector<std::int32_t>> patterns;
};

} // namespace zeroin::platform
