#pragma once

#include "rules/Play.hpp"
#include "rules/PlayRecord.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin {

// A kept play shown again: its own rules::Play dealt from the record's seed, with the record's taps made
// as the watch clock reaches their times. It reads and writes nothing of the game's own play, so a watch
// leaves GameData's target, tiles and score as they were.
class WatchedPlay {
public:
    // The watch clock starts this far before the first tap, so the first deal is seen before it changes.
    static constexpr std::int64_t LeadInMs = 600;
    // After the last tap the watch holds the final board this long, then ends.
    static constexpr std::int64_t HoldMs = 1000;

    struct Opened {
        std::unique_ptr<WatchedPlay> play;
        // Why the record is not shown, when it does not read or does not replay to its score.
        std::string refusal;
    };
    // Reads the record's text and replays it once by the ranked rules before anything is shown.
    static Opened Open(std::string_view recordText);

    explicit WatchedPlay(rules::PlayRecord record);

    // Moves the watch clock on by a frame's game time, at the chosen speed, making every tap now due;
    // then the end of the frame deals the set that follows a completed or overshot one.
    void Advance(std::int64_t frameMs);
    void SetSpeed(std::int32_t times) { speed = times; }
    std::int32_t Speed() const { return speed; }

    bool Finished() const { return finished; }
    std::int32_t Target() const { return play.Target(); }
    const std::vector<std::int32_t>& Tiles() const { return play.Tiles(); }
    bool Used(std::size_t place) const { return play.Used(place); }
    std::int32_t Score() const { return play.Score(); }
    std::int32_t Lives() const { return play.Lives(); }
    // The clock as the play had it at the watch clock's moment, never below zero.
    std::int64_t RemainingMs() const;
    std::size_t TapsMade() const { return next; }
    const rules::PlayRecord& Record() const { return record; }

private:
    rules::PlayRecord record;
    rules::Play play;
    std::int64_t nowMs = -LeadInMs;
    std::size_t next = 0;
    std::int32_t speed = 1;
    bool finished = false;
};

} // namespace zeroin
