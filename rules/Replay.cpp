#include "rules/Replay.hpp"

#include "rules/Play.hpp"
#include "rules/RankedModes.hpp"

#include <algorithm>
#include <vector>

namespace zeroin::rules {

namespace {

std::int64_t LongestClockMs(const ModeRules& mode) {
    std::int32_t longestBooster = 0;
    for (const auto& booster : Boosters()) {
        longestBooster = std::max(longestBooster, booster.timerMs);
    }
    return mode.playTimeMs + static_cast<std::int64_t>(MaxBoostersPerPlay) * longestBooster;
}

ReplayResult Fault(ReplayFault fault, std::string message, std::int32_t score = 0, std::size_t tap = 0) {
    return {fault, score, tap, std::move(message)};
}

// The boosters by their effects, or the fault that refuses them.
ReplayResult ReadBoosters(const PlayRecord& record, std::vector<BoosterEffect>& effects) {
    if (record.boosters.size() > static_cast<std::size_t>(MaxBoostersPerPlay)) {
        return Fault(ReplayFault::TooManyBoosters, std::to_string(record.boosters.size()) +
                                                       " boosters, a play takes at most " +
                                                       std::to_string(MaxBoostersPerPlay));
    }
    for (const auto& name : record.boosters) {
        const auto* booster = FindBooster(name);
        if (booster == nullptr) {
            return Fault(ReplayFault::UnknownBooster, "no booster is called \"" + name + "\"");
        }
        effects.push_back(*booster);
    }
    return {};
}

ReplayResult TapFault(TapOutcome outcome, const Play& play, std::size_t index, std::int64_t ms) {
    const auto at = "tap " + std::to_string(index + 1) + " at " + std::to_string(ms) + " ms ";
    switch (outcome) {
    case TapOutcome::NoSuchPlace:
        return Fault(ReplayFault::NoSuchPlace, at + "is on no tile", play.Score(), index);
    case TapOutcome::PlaceUsed:
        return Fault(ReplayFault::PlaceUsed, at + "taps a tile already used", play.Score(), index);
    case TapOutcome::TimeWentBack:
        return Fault(ReplayFault::TimeWentBack, at + "is before the tap it follows", play.Score(), index);
    case TapOutcome::TimeUp:
        return Fault(ReplayFault::OutlastsClock, at + "comes after the clock ran out", play.Score(), index);
    case TapOutcome::PlayOver:
        return Fault(ReplayFault::AfterTheEnd, at + "comes after the last life was lost", play.Score(),
                     index);
    default:
        return {};
    }
}

ReplayResult ReplayTaps(const ModeRules& mode, const PlayRecord& record, const ReplayLimits& limits,
                        const std::vector<BoosterEffect>& effects) {
    Play play(mode, record.seed, effects);
    for (std::size_t i = 0; i < record.taps.size(); ++i) {
        const auto& tap = record.taps[i];
        if (i > 0 && tap.ms >= record.taps[i - 1].ms && tap.ms - record.taps[i - 1].ms < limits.minTapGapMs) {
            return Fault(ReplayFault::TooFast,
                         "tap " + std::to_string(i + 1) + " comes " +
                             std::to_string(tap.ms - record.taps[i - 1].ms) +
                             " ms after the one before, faster than the " +
                             std::to_string(limits.minTapGapMs) + " ms a person needs",
                         play.Score(), i);
        }
        const auto outcome = play.Tap(static_cast<std::size_t>(std::max(tap.place, -1)), tap.ms);
        if (auto fault = TapFault(outcome, play, i, tap.ms); !fault.Verified()) {
            return fault;
        }
    }
    if (play.Score() != record.score) {
        return Fault(ReplayFault::ScoreMismatch,
                     "the play replays to " + std::to_string(play.Score()) + ", not " +
                         std::to_string(record.score),
                     play.Score(), record.taps.size());
    }
    return {ReplayFault::None, play.Score(), 0, {}};
}

} // namespace

std::size_t MaxTaps(const ModeRules& mode, const ReplayLimits& limits) {
    if (mode.refillsOnSet) {
        return limits.maxTapsRefilling;
    }
    const auto gap = std::max<std::int64_t>(limits.minTapGapMs, 1);
    // Taps at 0, gap, 2 gap, ... while the clock still shows time.
    return static_cast<std::size_t>((LongestClockMs(mode) - 1) / gap + 1);
}

std::int64_t MaxScore(const ModeRules& mode, const ReplayLimits& limits) {
    std::int32_t bestBooster = 0;
    for (const auto& booster : Boosters()) {
        bestBooster = std::max(bestBooster, booster.score);
    }
    return static_cast<std::int64_t>(MaxTaps(mode, limits)) * mode.scoreEachSet +
           static_cast<std::int64_t>(MaxBoostersPerPlay) * bestBooster;
}

ReplayResult Replay(const PlayRecord& record, const ReplayLimits& limits) {
    if (record.version != PlayRecord::CurrentVersion) {
        return Fault(ReplayFault::UnsupportedVersion, "record version " + std::to_string(record.version) +
                                                          " is not " +
                                                          std::to_string(PlayRecord::CurrentVersion));
    }
    const auto* mode = FindRankedMode(record.mode);
    if (mode == nullptr) {
        return Fault(ReplayFault::UnknownMode, "no ranked mode is called \"" + record.mode + "\"");
    }
    std::vector<BoosterEffect> effects;
    if (auto fault = ReadBoosters(record, effects); !fault.Verified()) {
        return fault;
    }
    if (record.taps.size() > MaxTaps(*mode, limits)) {
        return Fault(ReplayFault::TooManyTaps, std::to_string(record.taps.size()) + " taps, a " + mode->name +
                                                   " play holds at most " +
                                                   std::to_string(MaxTaps(*mode, limits)));
    }
    return ReplayTaps(*mode, record, limits, effects);
}

} // namespace zeroin::rules
