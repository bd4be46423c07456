#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zeroin::server {

// One leaderboard row's position key. Better rows sort first: higher score, then the earlier time the
// score was first reached, then the lower player id, so no two rows ever tie.
struct RankKey {
    std::int64_t score = 0;
    std::int64_t reachedAt = 0;
    std::int64_t playerId = 0;

    friend bool operator==(const RankKey&, const RankKey&) = default;
};

// True when a ranks above b.
bool RanksBefore(const RankKey& a, const RankKey& b);

// An order-statistic index: the keys in rank order, cut into sorted blocks of bounded size, with a
// Fenwick tree over the block sizes. A rank is a search among the block heads, a search in one block and
// a prefix sum: few cache misses even with a million keys, which a pointer tree cannot offer.
class RankIndex {
public:
    // False when the key is present already.
    bool Insert(const RankKey& key);
    // False when the key is absent.
    bool Erase(const RankKey& key);
    bool Contains(const RankKey& key) const;

    // Number of keys that rank before key (key itself need not be present).
    std::size_t CountBefore(const RankKey& key) const;
    // The key at 0-based position k, or nothing when k is past the end.
    std::optional<RankKey> Select(std::size_t k) const;
    // The first n keys in rank order.
    std::vector<RankKey> Top(std::size_t n) const;

    std::size_t Size() const { return count; }
    void Clear();

    static constexpr std::size_t MaxBlock = 128;

private:
    std::size_t Locate(const RankKey& key) const;
    std::size_t KeysBefore(std::size_t block) const;
    void Add(std::size_t block, std::int64_t delta);
    void RebuildSums();

    std::vector<std::vector<RankKey>> blocks;
    std::vector<RankKey> heads;
    std::vector<std::int64_t> sums;
    std::size_t count = 0;
};

} // namespace zeroin::server
