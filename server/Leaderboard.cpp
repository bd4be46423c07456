#include "server/Leaderboard.hpp"

#include <nlohmann/json.hpp>

namespace zeroin::server {

std::string RenderRow(const RankedRow& row) {
    const nlohmann::json entry = {{"rank", row.rank},
                                  {"SCORE", row.key.score},
                                  {"userName", row.displayName},
                                  {"userId", std::to_string(row.key.playerId)},
                                  {"city", row.city},
                                  {"country", row.country}};
    return entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Leaderboard::Leaderboard(std::string shortCode, Storage& storage, std::size_t renderedRows)
    : shortCode(std::move(shortCode)), storage(storage), renderedRows(renderedRows) {}

bool Leaderboard::InRenderedRange(const RankKey& key) const {
    return index.CountBefore(key) < renderedRows;
}

void Leaderboard::Apply(const ScoreChange& change) {
    auto found = rows.find(change.playerId);
    if (found != rows.end()) {
        if (rendered && InRenderedRange(found->second.key)) {
            rendered.reset();
        }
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
    version = change.version;
}

void Leaderboard::CatchUp() {
    std::int64_t from = 0;
    {
        const std::lock_guard lock(mutex);
        from = version;
    }
    const auto changes = storage.ScoreChangesSince(shortCode, from);
    const std::lock_guard lock(mutex);
    // Versions commit in the order they are drawn, so a concurrent catch-up that applied a later version
    // has applied every change below it as well.
    for (const auto& change : changes) {
        if (change.version > version) {
            Apply(change);
        }
    }
}

std::vector<RankedRow> Leaderboard::Top(std::size_t n) {
    const std::lock_guard lock(mutex);
    std::vector<RankedRow> out;
    std::int64_t rank = 0;
    for (const auto& key : index.Top(n)) {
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
        rendered = std::move(texts);
    }
    return rendered;
}

std::size_t Leaderboard::Size() {
    const std::lock_guard lock(mutex);
    return index.Size();
}

} // namespace zeroin::server
