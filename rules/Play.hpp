#pragma once

#include "rules/Dice.hpp"
#include "rules/ModeRules.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace zeroin::rules {

enum class TapOutcome {
    Subtracted,  // the set is still open
    SetComplete, // exactly zero: points scored, the next set dealt at the end of the frame
    LifeLost,    // below zero with lives left: the next set dealt at the end of the frame
    PlayLost,    // below zero on the last life: the play is over
    TimeUp,      // the clock ran out before this tap: the play is over and the tap counts for nothing
    // Refused, nothing changes:
    PlayOver,
    NoSuchPlace,
    PlaceUsed,
    TimeWentBack,
};

enum class PlayEnd { NotYet, LivesGone, TimeUp };

// One play: its sets dealt from one seed, its taps, lives, clock and score. Time is in milliseconds since
// the play's first tap; the clock starts with that tap. A completed or overshot set stands until the end
// of its frame (DealPendingSet) or until a tap of a later millisecond: a second tap in the same frame
// still counts against it, as the screens show it.
class Play {
public:
    Play(const ModeRules& rules, std::uint32_t seed, std::span<const BoosterEffect> boosters);

    std::int32_t Target() const { return target; }
    // The numbers on the tiles, by their place in the row.
    const std::vector<std::int32_t>& Tiles() const { return tiles; }
    bool Used(std::size_t place) const { return used.at(place); }
    std::int32_t Score() const { return score; }
    std::int32_t Lives() const { return lives; }
    std::int32_t SetsComplete() const { return setsComplete; }
    std::int32_t SetsDealt() const { return setsDealt; }
    bool Started() const { return started; }
    PlayEnd End() const { return end; }
    bool Over() const { return end != PlayEnd::NotYet; }
    bool DealPending() const { return dealPending; }
    // The clock at that moment (before the first tap: all of it); at or below zero the time is up.
    std::int64_t RemainingMs(std::int64_t atMs) const;
    std::int64_t LastTapMs() const { return lastTapMs; }

    TapOutcome Tap(std::size_t place, std::int64_t atMs);
    // Runs the clock to that moment; true when it ended the play just now.
    bool AdvanceTo(std::int64_t atMs);
    // The end of the frame: deals the set that follows a completed or overshot one.
    void DealPendingSet();

private:
    void Deal();
    TapOutcome Settle(std::int64_t atMs);

    ModeRules rules;
    Dice dice;
    std::int32_t target = 0;
    std::vector<std::int32_t> tiles;
    std::vector<bool> used;
    std::int32_t score = 0;
    std::int32_t lives = 1;
    std::int32_t setsComplete = 0;
    std::int32_t setsDealt = 0;
    std::int64_t deadlineMs = 0;
    std::int64_t lastTapMs = 0;
    bool started = false;
    bool dealPending = false;
    PlayEnd end = PlayEnd::NotYet;
};

} // namespace zeroin::rules
