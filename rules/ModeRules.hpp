#pragma once

#include <cstdint>
#include <string>

namespace zeroin::rules {

// What a booster does to the play it is applied to.
struct BoosterEffect {
    std::string name;
    std::int32_t timerMs = 0;
    std::int32_t score = 0;
    std::int32_t lives = 0;
};

// The settings of a mode that decide a play: the deal, the clock and the points.
struct ModeRules {
    std::string name;
    std::int32_t scoreEachSet = 2;
    // The clock at the start of a play, before boosters; in a refilling mode, after every completed set.
    std::int32_t playTimeMs = 60000;
    std::int32_t targetMin = 5;
    // Never reached: targets run from targetMin to targetMax - 1.
    std::int32_t targetMax = 20;
    std::int32_t divideCount = 4;
    std::int32_t maxNumbers = 8;
    float minPercent = 1.0F;
    float maxPercent = 25.0F;
    // Survival's rule: a completed set puts the whole play time back on the clock.
    bool refillsOnSet = false;
};

// Seconds of authored time as the whole milliseconds the clock counts in.
std::int32_t ToMilliseconds(float seconds);

} // namespace zeroin::rules
