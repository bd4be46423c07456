/*
 * Keeps ranking keys in sorted blocks so that rank lookups, selection by position and updates
 * avoid scanning every key. Each block's first key is mirrored in heads, which Locate searches to
 * pick a block, and sums is a Fenwick tree over the block sizes. Insert and Erase must keep
 * blocks, heads, sums and count in step: a size change adjusts the tree through Add, while a
 * change in the number of blocks calls RebuildSums.
 */
#include "server/RankIndex.hpp"

#include <algorithm>

namespace zeroin::server {

// Strict total order: higher score first, then the earlier time, then the lower player id. Score
// 50 reached at 10 ranks before 50 reached at 12. Equal keys return false both ways, as the binary
// searches require.
bool RanksBefore(const RankKey& a, const RankKey& b) {
    if (a.score != b.score) {
        return a.score > b.score;
    }
    if (a.reachedAt != b.reachedAt) {
        return a.reachedAt < b.reachedAt;
    }
    return a.playerId < b.playerId;
}

void RankIndex::Clear() {
    blocks.clear();
    heads.clear();
    sums.clear();
    count = 0;
}

// Returns 0 when there are no blocks, so callers check for that before indexing.
std::size_t RankIndex::Locate(const RankKey& key) const {
    // The last block whose head does not rank after key; the first block for keys before every head.
    const auto after = std::upper_bound(heads.begin(), heads.end(), key, RanksBefore);
    return after == heads.begin() ? 0 : static_cast<std::size_t>(after - heads.begin() - 1);
}

std::size_t RankIndex::KeysBefore(std::size_t block) const {
    std::int64_t total = 0;
    // Clears the lowest set bit each round. For block 6 it reads sums[5], covering blocks 4 and 5,
    // then sums[3], covering blocks 0 to 3.
    for (std::size_t i = block; i > 0; i &= i - 1) {
        total += sums[i - 1];
    }
    return static_cast<std::size_t>(total);
}

void RankIndex::Add(std::size_t block, std::int64_t delta) {
    // Steps up by the lowest set bit. With 8 blocks, a change in block 2 updates sums[2], sums[3]
    // and sums[7].
    for (std::size_t i = block + 1; i <= sums.size(); i += i & (~i + 1)) {
        sums[i - 1] += delta;
    }
}

void RankIndex::RebuildSums() {
    sums.assign(blocks.size(), 0);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        sums[i] += static_cast<std::int64_t>(blocks[i].size());
        // Ascending order matters: a cell has received all its children's totals by the time it is
        // passed on to its parent, so one linear pass suffices.
        const std::size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
        if (parent <= sums.size()) {
            sums[parent - 1] += sums[i];
        }
    }
}

bool RankIndex::Contains(const RankKey& key) const {
    if (blocks.empty()) {
        return false;
    }
    const auto& block = blocks[Locate(key)];
    return std::binary_search(block.begin(), block.end(), key, RanksBefore);
}

bool RankIndex::Insert(const RankKey& key) {
    if (blocks.empty()) {
        blocks.push_back({key});
        heads.push_back(key);
        RebuildSums();
        count = 1;
        return true;
    }
    const std::size_t b = Locate(key);
    auto& block = blocks[b];
    const auto at = std::lower_bound(block.begin(), block.end(), key, RanksBefore);
    if (at != block.end() && *at == key) {
        return false;
    }
    // Evaluated before the insert, which can invalidate the iterator. It is true only in block 0,
    // since Locate otherwise picks a block whose head does not rank after the key.
    const bool newHead = at == block.begin();
    block.insert(at, key);
    if (newHead) {
        heads[b] = key;
    }
    ++count;
    if (block.size() <= MaxBlock) {
        Add(b, 1);
        return true;
    }
    // Split a full block in two; the block count changes, so the sums are rebuilt (once per MaxBlock/2
    // inserts).
    std::vector<RankKey> upper(block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2), block.end());
    block.resize(block.size() / 2);
    // Copies the upper half's first key before the next line moves that vector away. Inserting
    // into blocks can also invalidate the block reference, so it must not be used afterwards.
    heads.insert(heads.begin() + static_cast<std::ptrdiff_t>(b + 1), upper.front());
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(upper));
    RebuildSums();
    return true;
}

bool RankIndex::Erase(const RankKey& key) {
    if (blocks.empty()) {
        return false;
    }
    const std::size_t b = Locate(key);
    auto& block = blocks[b];
    const auto at = std::lower_bound(block.begin(), block.end(), key, RanksBefore);
    if (at == block.end() || !(*at == key)) {
        return false;
    }
    block.erase(at);
    --count;
    // Empty blocks are dropped because every head needs a first key; later blocks then shift down,
    // which calls for a full rebuild of the sums.
    if (block.empty()) {
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(b));
        heads.erase(heads.begin() + static_cast<std::ptrdiff_t>(b));
        RebuildSums();
        return true;
    }
    heads[b] = block.front();
    Add(b, -1);
    return true;
}

// The key need not be present. If it is, the result is its zero-based rank: offset 2 in block 1,
// after a block of 3 keys, gives 5.
std::size_t RankIndex::CountBefore(const RankKey& key) const {
    if (blocks.empty()) {
        return 0;
    }
    const std::size_t b = Locate(key);
    const auto& block = blocks[b];
    const auto at = std::lower_bound(block.begin(), block.end(), key, RanksBefore);
    return KeysBefore(b) + static_cast<std::size_t>(at - block.begin());
}

std::optional<RankKey> RankIndex::Select(std::size_t k) const {
    // Also guarantees that the descent below ends on an existing block.
    if (k >= count) {
        return std::nullopt;
    }
    // Fenwick descent: the largest prefix of whole blocks holding at most k keys.
    std::size_t position = 0;
    std::size_t step = 1;
    while (step * 2 <= sums.size()) {
        step *= 2;
    }
    auto remaining = static_cast<std::int64_t>(k);
    for (; step > 0; step /= 2) {
        // Sizes 3, 4, 2 give sums 3, 7, 2. For k = 5, step 2 is refused as 7 > 5, step 1 is taken
        // and leaves 2, so the answer is blocks[1][2]. Equality must advance: k = 3 is the first
        // key of block 1.
        if (position + step <= sums.size() && sums[position + step - 1] <= remaining) {
            position += step;
            remaining -= sums[position - 1];
        }
    }
    return blocks[position][static_cast<std::size_t>(remaining)];
}

std::vector<RankKey> RankIndex::Top(std::size_t n) const {
    std::vector<RankKey> out;
    // Capped by count so that a huge n does not reserve needless memory; fewer than n keys come
    // back when the index is smaller.
    out.reserve(std::min(n, count));
    for (const auto& block : blocks) {
        for (const auto& key : block) {
            if (out.size() == n) {
                return out;
            }
            out.push_back(key);
        }
    }
    return out;
}

} // namespace zeroin::server
