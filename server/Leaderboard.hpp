#pragma once

#include "server/Board.hpp"
#include "server/RankIndex.hpp"
#include "server/Storage.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zeroin::server {

// The in-memory ranks of one leaderboard with each ranked player's profile, derived from the database.
// Reads never touch the database: CatchUp() applies the changes it accepted since the last catch-up,
// from this process or any other, and the service calls it after each of its own writes and on a short
// timer for the writes of other processes.
class Leaderboard final : public Board {
public:
    // storedName: the period's name in the stores (StoredBoardName()). The first renderedRows rows are
    // kept rendered as reply JSON until a change reaches them.
    Leaderboard(std::string storedName, Storage& storage, std::size_t renderedRows = 100);

    const std::string& ShortCode() const override { return code; }
    const std::string& StoredName() const override { return storedName; }
    bool InMemory() const override { return true; }

    // Brings the index up to the database. The query runs outside the lock, so reads go on meanwhile.
    void CatchUp() override;
    // Both read the changes back from the database, in the order it accepted them.
    void Committed(const std::vector<RankKey>& /*newBests*/,
                   const std::vector<Profile>& /*profiles*/ = {}) override {
        CatchUp();
    }
    void Removed(std::int64_t /*playerId*/) override { CatchUp(); }
    std::vector<RankedRow> Top(std::size_t n) override;
    std::optional<RankedRow> EntryOf(std::int64_t playerId) override;
    std::optional<RankKey> KeyOf(std::int64_t playerId) override;
    // The first renderedRows rows, whatever n asks (the top query asks for no more).
    std::shared_ptr<const std::vector<std::string>> RenderedTop(std::size_t n) override;
    std::size_t Size();

private:
    struct Row {
        RankKey key;
        std::string displayName;
        std::string city;
        std::string country;
    };

    void Apply(const ScoreChange& change);
    bool InRenderedRange(const RankKey& key) const;

    std::string storedName;
    std::string code;
    Storage& storage;
    const std::size_t renderedRows;
    // Held by one catch-up at a time, through its query; reads take only `mutex`.
    std::mutex catchUpMutex;
    std::atomic<std::uint64_t> catchUpCalls = 0;
    std::uint64_t coveredCalls = 0;
    std::int64_t mark = 0;
    std::mutex mutex;
    RankIndex index;
    std::unordered_map<std::int64_t, Row> rows;
    // Nothing when a change reached the rendered rows since they were rendered.
    std::shared_ptr<const std::vector<std::string>> rendered;
};

} // namespace zeroin::server
