#include "server/Leaderboard.hpp"

#include <nlohmann/json.hpp>

namespace zeroin::server {

std::string RenderRow(const RankedRow& row) {
    // The id goes out as text because a JSON reader that holds numbers as doubles would round ids
    // above 2^53.
    const nlohmann::json entry = {{"rank", row.rank},
                                  {"SCORE", row.key.score},
                                  {"userName", row.displayName},
                                  {"userId", std::to_string(row.key.playerId)},
                                  {"city", row.city},
                                  {"country", row.country}};
    // Invalid UTF-8 in a name or place becomes the replacement character; the default handler
    // would throw and fail the whole list.
    return entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Leaderboard::Leaderboard(std::string storedName, Storage& storage, std::size_t renderedRows)
    : storedName(std::move(storedName)),
      code(ShortCodeOf(this->storedName)),
      storage(storage),
      renderedRows(renderedRows) {}

// With renderedRows at 100, a key with 99 before it is in range and one with 100 before it is not.
// This works for a key not yet inserted too.
bool Leaderboard::InRenderedRange(const RankKey& key) const {
    return index.CountBefore(key) < renderedRows;
}

// The caller holds the mutex. A changed row is taken out under its old key and put back under the
// new one, as the index is ordered by key.
void Leaderboard::Apply(const ScoreChange& change) {
    auto found = rows.find(change.playerId);
    if (found != rows.end()) {
        const auto& row = found->second;
        if (!change.removed && row.key == RankKey{change.score, change.reachedAt, change.playerId} &&
            row.displayName == change.displayName && row.city == change.city &&
            row.country == change.country) {
            return; // read again by a catch-up that overlaps the one before
        }
        // Leaving the range matters as much as entering it, so the old place is tested before the
        // erase and the new one before the insert. A move from rank 150 to 120 keeps a cache of
        // 100 rows; one from 50 to 150 drops it.
        if (rendered && InRenderedRange(found->second.key)) {
            rendered.reset();
        }
        // The index goes first, since the key it needs lives in the row erased next.
        index.Erase(found->second.key);
        rows.erase(found);
    }
    if (!change.removed) {
        const RankKey key{change.score, change.reachedAt, change.playerId};
        if (rendered && InRenderedRange(key)) {
            rendered.reset();
        }
        index.Insert(key);
        rows.emplace(change.playerId, Row{key, change.displayName, change.city, change.country});
    }
}

void Leaderboard::CatchUp() {
    // Every call's own commits came before its ticket. Catch-ups run one at a time, so each reads a
    // newer state than the one before and applies it over it; a call whose ticket a catch-up that
    // started after it has covered has nothing left to read.
    const auto ticket = ++catchUpCalls;
    const std::lock_guard serial(catchUpMutex);
    if (coveredCalls >= ticket) {
        return;
    }
    const auto covers = catchUpCalls.load();
    // The query runs outside the read lock, so reads go on meanwhile.
    const auto read = storage.ScoreChangesSince(storedName, mark);
    {
        const std::lock_guard lock(mutex);
        for (const auto& change : read.changes) {
            Apply(change);
        }
    }
    mark = read.mark;
    coveredCalls = covers;
}

std::vector<RankedRow> Leaderboard::Top(std::size_t n) {
    const std::lock_guard lock(mutex);
    std::vector<RankedRow> out;
    std::int64_t rank = 0;
    for (const auto& key : index.Top(n)) {
        // Cannot miss, because Apply changes the index and the map under one hold of the mutex.
        const auto& row = rows.at(key.playerId);
        out.push_back(RankedRow{++rank, key, row.displayName, row.city, row.country});
    }
    return out;
}

std::optional<RankedRow> Leaderboard::EntryOf(std::int64_t playerId) {
    const std::lock_guard lock(mutex);
    auto found = rows.find(playerId);
    if (found == rows.end()) {
        return std::nullopt;
    }
    const auto& row = found->second;
    // CountBefore is zero-based: four keys ahead give rank 5.
    return RankedRow{static_cast<std::int64_t>(index.CountBefore(row.key)) + 1, row.key, row.displayName,
                     row.city, row.country};
}

std::optional<RankKey> Leaderboard::KeyOf(std::int64_t playerId) {
    const std::lock_guard lock(mutex);
    auto found = rows.find(playerId);
    if (found == rows.end()) {
        return std::nullopt;
    }
    return found->second.key;
}

std::shared_ptr<const std::vector<std::string>> Leaderboard::RenderedTop(std::size_t /*n*/) {
    const std::lock_guard lock(mutex);
    if (!rendered) {
        auto texts = std::make_shared<std::vector<std::string>>();
        std::int64_t rank = 0;
        for (const auto& key : index.Top(renderedRows)) {
            const auto& row = rows.at(key.playerId);
            texts->push_back(RenderRow(RankedRow{++rank, key, row.displayName, row.city, row.country}));
        }
        // The list is never altered once stored. A later reset drops only the board's own
        // reference, so a caller can go on reading its copy of the pointer without the lock.
        rendered = std::move(texts);
    }
    return rendered;
}

std::size_t Leaderboard::Size() {
    const std::lock_guard lock(mutex);
    return index.Size();
}

} // namespace zeroin::server
