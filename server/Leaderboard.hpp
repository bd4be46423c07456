#pragma once

#include "server/RankIndex.hpp"
#include "server/Storage.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zeroin::server {

struct RankedRow {
    std::int64_t rank = 0;
    RankKey key;
};

// The in-memory ranks of one leaderboard, derived from the database. Every read first applies the
// changes the database accepted since the last one, from this process or any other, so ranks are
// never behind a write that has committed.
class Leaderboard {
public:
    Leaderboard(std::string shortCode, Storage& storage);

    const std::string& ShortCode() const { return shortCode; }

    // Brings the index up to the database.
    void CatchUp();
    std::vector<RankedRow> Top(std::size_t n);
    std::optional<RankedRow> EntryOf(std::int64_t playerId);
    std::size_t Size();

private:
    void Apply(const ScoreChange& change);

    std::string shortCode;
    Storage& storage;
    std::mutex mutex;
    RankIndex index;
    std::unordered_map<std::int64_t, RankKey> rows;
    std::int64_t version = 0;
};

} // namespace zeroin::server
