/*
 * Checks the ranking order of keys and the index built on it, using a std::set with the same order
 * as the reference. Random changes go to both, and their answers must agree; small hand-made cases
 * cover the empty index and absent keys.
 */
#include "server/RankIndex.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace zeroin::server {
namespace {

// Puts the best key at begin(), so a key's distance from there is its zero-based rank.
struct Better {
    bool operator()(const RankKey& a, const RankKey& b) const { return RanksBefore(a, b); }
};

TEST(RankOrder, ScoreThenEarlierTimeThenLowerPlayerId) {
    const RankKey high{10, 500, 9};
    const RankKey earlier{5, 100, 9};
    const RankKey later{5, 200, 1};
    const RankKey sameTimeLowId{5, 100, 2};
    EXPECT_TRUE(RanksBefore(high, earlier));
    EXPECT_TRUE(RanksBefore(earlier, later));
    EXPECT_TRUE(RanksBefore(sameTimeLowId, earlier));
    // A key must not rank before itself: std::set needs a strict order to recognise duplicates.
    EXPECT_FALSE(RanksBefore(earlier, earlier));
}

// Random inserts and erases, checked after every step against a sorted set.
TEST(RankIndex, MatchesASortedSetUnderRandomChanges) {
    // The fixed seed makes a failing sequence repeat.
    std::mt19937_64 random(12345);
    RankIndex index;
    std::set<RankKey, Better> model;
    std::vector<RankKey> present;
    for (int step = 0; step < 20000; ++step) {
        if (present.empty() || random() % 3 != 0) {
            // Few distinct scores and times, so ties on score and on time are common.
            const RankKey key{static_cast<std::int64_t>(random() % 50),
                              static_cast<std::int64_t>(random() % 20),
                              static_cast<std::int64_t>(random() % 100000)};
            const bool inserted = model.insert(key).second;
            EXPECT_EQ(index.Insert(key), inserted);
            // A duplicate is not listed again, or a later erase would expect to remove it twice.
            if (inserted) {
                present.push_back(key);
            }
        } else {
            const std::size_t pick = random() % present.size();
            const RankKey key = present[pick];
            // The last key fills the gap, so removal needs no shifting; the picked key was copied
            // first because its slot is overwritten.
            present[pick] = present.back();
            present.pop_back();
            model.erase(key);
            EXPECT_TRUE(index.Erase(key));
            EXPECT_FALSE(index.Erase(key));
        }
        ASSERT_EQ(index.Size(), model.size());
        // Finding the position walks the set, so this runs only on every 97th step.
        if (step % 97 == 0 && !present.empty()) {
            const RankKey probe = present[random() % present.size()];
            const auto position = static_cast<std::size_t>(std::distance(model.begin(), model.find(probe)));
            ASSERT_EQ(index.CountBefore(probe), position);
            ASSERT_EQ(index.Select(position), probe);
        }
    }
    const auto top = index.Top(model.size() + 10);
    ASSERT_EQ(top.size(), model.size());
    EXPECT_TRUE(std::equal(top.begin(), top.end(), model.begin()));
    // Positions run from 0 to size minus 1, so the size itself is already outside.
    EXPECT_EQ(index.Select(model.size()), std::nullopt);
}

TEST(RankIndex, EmptyAndAbsentKeys) {
    RankIndex index;
    EXPECT_TRUE(index.Top(5).empty());
    EXPECT_EQ(index.Select(0), std::nullopt);
    EXPECT_FALSE(index.Erase({1, 1, 1}));
    index.Insert({10, 1, 1});
    index.Insert({20, 1, 2});
    // An absent key still gets the count of keys that rank before it.
    EXPECT_EQ(index.CountBefore({15, 0, 0}), 1u);
    // A score of 99 beats both stored keys and 0 beats neither, giving counts of 0 and 2.
    EXPECT_EQ(index.CountBefore({99, 0, 0}), 0u);
    EXPECT_EQ(index.CountBefore({0, 0, 0}), 2u);
    EXPECT_EQ(index.Top(1).front().playerId, 2);
}

} // namespace
} // namespace zeroin::server
