#pragma once

#include "rules/ModeRules.hpp"
#include "rules/PlayRecord.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeroin::rules {

enum class ReplayFault {
    None,
    UnsupportedVersion,
    UnknownMode,
    UnknownBooster,
    TooManyBoosters,
    TooManyTaps,
    NoSuchPlace,
    PlaceUsed,
    TimeWentBack,
    TooFast,
    OutlastsClock,
    AfterTheEnd,
    ScoreMismatch,
};

// No person taps two tiles closer together than this; the game holds a second finger's tap back to it.
constexpr std::int64_t HumanTapGapMs = 40;

struct ReplayLimits {
    std::int64_t minTapGapMs = HumanTapGapMs;
    // A refilling mode's clock sets no bound on a play's taps: this does.
    std::size_t maxTapsRefilling = 20000;
};

struct ReplayResult {
    ReplayFault fault = ReplayFault::None;
    // The score the replay reached (up to the fault).
    std::int32_t score = 0;
    // The tap the fault was found at, when it was one.
    std::size_t tap = 0;
    std::string message;

    bool Verified() const { return fault == ReplayFault::None; }
};

// The most taps a play of the mode can hold: its longest clock (every booster's time bought) at one tap
// per minTapGapMs, from the first tap at 0 to the last before the clock runs out.
std::size_t MaxTaps(const ModeRules& mode, const ReplayLimits& limits);
// The highest score such a play can reach: every tap completing a set, and every booster's points.
std::int64_t MaxScore(const ModeRules& mode, const ReplayLimits& limits);

// Plays the record again by the ranked rules and says whether it reaches the score it claims.
ReplayResult Replay(const PlayRecord& record, const ReplayLimits& limits);

} // namespace zeroin::rules
