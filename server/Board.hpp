#pragma once

#include "server/RankIndex.hpp"
#include "server/Storage.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeroin::server {

struct RankedRow {
    std::int64_t rank = 0;
    RankKey key;
    std::string displayName;
    std::string city;
    std::string country;
};

// The ranks of one period of one leaderboard with each ranked player's profile, derived from the database,
// which stays the store of record. Kept in this process's memory (Leaderboard) or in Redis, shared by every
// process (RedisBoard). Thread-safe.
class Board {
public:
    virtual ~Board() = default;

    // The leaderboard's short code, the same for each of its periods.
    virtual const std::string& ShortCode() const = 0;
    // Its period's name in the stores (StoredBoardName()).
    virtual const std::string& StoredName() const = 0;
    // True when reads never block (answered from this process's memory).
    virtual bool InMemory() const = 0;
    // Brings the board up with the database, for writes that did not come through Committed() and
    // Removed() (other processes', or ones the board failed to take). Called on a short timer.
    virtual void CatchUp() = 0;
    // This process committed these new best rows to the database. profiles: the players' profiles when
    // the caller read them already (once for all the periods a write reached), else empty.
    virtual void Committed(const std::vector<RankKey>& newBests,
                           const std::vector<Profile>& profiles = {}) = 0;
    // This process committed the removal of a deleted player's rows.
    virtual void Removed(std::int64_t playerId) = 0;

    virtual std::vector<RankedRow> Top(std::size_t n) = 0;
    virtual std::optional<RankedRow> EntryOf(std::int64_t playerId) = 0;
    // The player's row key, without computing the rank.
    virtual std::optional<RankKey> KeyOf(std::int64_t playerId) = 0;
    // At least the first n rows (all of them when the board is shorter) as the top query's JSON objects,
    // in rank order.
    virtual std::shared_ptr<const std::vector<std::string>> RenderedTop(std::size_t n) = 0;
};

// A row as the top query's JSON object.
std::string RenderRow(const RankedRow& row);

} // namespace zeroin::server
