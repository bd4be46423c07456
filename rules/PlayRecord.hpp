#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin::rules {

struct RecordedTap {
    std::int32_t place = 0;
    // Since the play's first tap, on the game's clock.
    std::int64_t ms = 0;
};

// What the game keeps of every play, so that anyone with the rules can play it again.
struct PlayRecord {
    static constexpr std::int32_t CurrentVersion = 1;

    std::int32_t version = CurrentVersion;
    std::string mode;
    std::uint32_t seed = 0;
    // By name, in the order they were applied at the start.
    std::vector<std::string> boosters;
    std::vector<RecordedTap> taps;
    // The score the game reached.
    std::int32_t score = 0;
    std::string gameVersion;
    // The server's single-use ticket the seed came with; empty for a play dealt offline.
    std::string ticket;
    bool offline = false;
};

} // namespace zeroin::rules
