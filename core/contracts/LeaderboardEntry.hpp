#pragma once

#include "platform/data/Json.hpp"

#include <cstdint>
#include <string>

namespace zeroin {

// One leaderboard row.
struct LeaderboardEntry {
    std::int64_t Rank = 0;
    std::int64_t Score = 0;
    std::string DisplayName = "Player";
    std::string City = "City";
    std::string Country = "XX";
    // The service's id of the row's player, to ask for their kept play; empty where there is none.
    std::string UserId;

    bool operator==(const LeaderboardEntry&) const = default;
};
ZEROIN_JSON_RECORD(LeaderboardEntry, Rank, Score, DisplayName, City, Country)

} // namespace zeroin
