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

// An order-statistic treap: insert, erase, rank and k-th selection in expected logarithmic time.
// Nodes live in one vector so that a million rows stay compact and cache-friendly.
class RankIndex {
public:
    RankIndex();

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

private:
    using Index = std::int32_t;
    static constexpr Index Nil = -1;

    struct Node {
        RankKey key;
        std::uint32_t priority = 0;
        std::uint32_t size = 1;
        Index left = Nil;
        Index right = Nil;
    };

    std::uint32_t SizeOf(Index t) const { return t == Nil ? 0 : nodes[static_cast<std::size_t>(t)].size; }
    void Update(Index t);
    // Splits t into keys ranking before key and the rest.
    void Split(Index t, const RankKey& key, Index& left, Index& right);
    Index Merge(Index left, Index right);
    Index Allocate(const RankKey& key);
    std::uint32_t NextPriority();

    std::vector<Node> nodes;
    std::vector<Index> freeList;
    Index root = Nil;
    std::size_t count = 0;
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
};

} // namespace zeroin::server
