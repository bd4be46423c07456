#include "rules/Play.hpp"

#include "rules/Deal.hpp"

#include <cmath>

namespace zeroin::rules {

std::int32_t ToMilliseconds(float seconds) {
    return static_cast<std::int32_t>(std::lround(static_cast<double>(seconds) * 1000.0));
}

Play::Play(const ModeRules& rules, std::uint32_t seed, std::span<const BoosterEffect> boosters)
    : rules(rules), dice(seed), deadlineMs(rules.playTimeMs) {
    for (const auto& booster : boosters) {
        deadlineMs += booster.timerMs;
        score += booster.score;
        lives += booster.lives;
    }
    Deal();
}

void Play::Deal() {
    target = dice.Range(rules.targetMin, rules.targetMax);
    tiles = GenerateNumbers(dice, target, rules.divideCount, rules.maxNumbers, rules.minPercent,
                            rules.maxPercent);
    // The generator puts the solution first, which the tiles must hide.
    ShuffleInPlace(tiles, [this](int n) { return dice.Range(0, n); });
    used.assign(tiles.size(), false);
    dealPending = false;
    ++setsDealt;
}

std::int64_t Play::RemainingMs(std::int64_t atMs) const {
    return started ? deadlineMs - atMs : deadlineMs;
}

bool Play::AdvanceTo(std::int64_t atMs) {
    if (!started || Over() || RemainingMs(atMs) > 0) {
        return false;
    }
    end = PlayEnd::TimeUp;
    return true;
}

void Play::DealPendingSet() {
    if (dealPending && !Over()) {
        Deal();
    }
}

TapOutcome Play::Tap(std::size_t place, std::int64_t atMs) {
    if (Over()) {
        return TapOutcome::PlayOver;
    }
    if (atMs < (started ? lastTapMs : 0)) {
        return TapOutcome::TimeWentBack;
    }
    if (place >= tiles.size()) {
        return TapOutcome::NoSuchPlace;
    }
    started = true;
    if (AdvanceTo(atMs)) {
        return TapOutcome::TimeUp;
    }
    if (dealPending && atMs > lastTapMs) {
        Deal();
    }
    if (used[place]) {
        return TapOutcome::PlaceUsed;
    }
    used[place] = true;
    target -= tiles[place];
    lastTapMs = atMs;
    return Settle(atMs);
}

TapOutcome Play::Settle(std::int64_t atMs) {
    if (target > 0) {
        return TapOutcome::Subtracted;
    }
    if (target < 0) {
        lives -= 1;
        if (lives <= 0) {
            end = PlayEnd::LivesGone;
            return TapOutcome::PlayLost;
        }
        dealPending = true;
        return TapOutcome::LifeLost;
    }
    score += rules.scoreEachSet;
    ++setsComplete;
    if (rules.refillsOnSet) {
        deadlineMs = atMs + rules.playTimeMs;
    }
    dealPending = true;
    return TapOutcome::SetComplete;
}

} // namespace zeroin::rules
