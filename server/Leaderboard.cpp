#include "server/Leaderboard.hpp"

namespace zeroin::server {

Leaderboard::Leaderboard(std::string shortCode, Storage& storage)
    : shortCode(std::move(shortCode)), storage(storage) {}

void Leaderboard::Apply(const ScoreChange& change) {
    auto found = rows.find(change.playerId);
    if (found != rows.end()) {
        index.Erase(found->second);
        rows.erase(found);
    }
    if (!change.removed) {
        const RankKey key{change.score, change.reachedAt, change.playerId};
        index.Insert(key);
        rows.emplace(change.playerId, key);
    }
    version = change.version;
}

void Leaderboard::CatchUp() {
    // Holding the lock across the query keeps changes applied in version order.
    std::lock_guard lock(mutex);
    for (const auto& change : storage.ScoreChangesSince(shortCode, version)) {
        Apply(change);
    }
}

std::vector<RankedRow> Leaderboard::Top(std::size_t n) {
    CatchUp();
    std::lock_guard lock(mutex);
    std::vector<RankedRow> out;
    std::int64_t rank = 0;
    for (const auto& key : index.Top(n)) {
        out.push_back(RankedRow{++rank, key});
    }
    return out;
}

std::optional<RankedRow> Leaderboard::EntryOf(std::int64_t playerId) {
    CatchUp();
    std::lock_guard lock(mutex);
    auto found = rows.find(playerId);
    if (found == rows.end()) {
        return std::nullopt;
    }
    return RankedRow{static_cast<std::int64_t>(index.CountBefore(found->second)) + 1, found->second};
}

std::size_t Leaderboard::Size() {
    std::lock_guard lock(mutex);
    return index.Size();
}

} // namespace zeroin::server
