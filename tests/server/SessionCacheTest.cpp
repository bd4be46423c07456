#include "server/SessionCache.hpp"

#include <gtest/gtest.h>

namespace zeroin::server {
namespace {

TEST(SessionCache, AnEntryHoldsUntilItExpiresOrIsForgotten) {
    SessionCache cache(100);
    cache.Put("a", 1, 1000, cache.Generation());
    cache.Put("b", 1, 1000, cache.Generation());
    cache.Put("c", 2, 1000, cache.Generation());
    EXPECT_EQ(cache.Find("a", 999), 1);
    EXPECT_FALSE(cache.Find("a", 1000)); // expired
    EXPECT_FALSE(cache.Find("unknown", 0));

    cache.Forget("a");
    EXPECT_FALSE(cache.Find("a", 0));
    EXPECT_EQ(cache.Find("b", 0), 1);
    // A deletion forgets every session of the player and no other.
    cache.ForgetPlayer(1);
    EXPECT_FALSE(cache.Find("b", 0));
    EXPECT_EQ(cache.Find("c", 0), 2);
    EXPECT_EQ(cache.Size(), 1u);
}

// A lookup that read the database before a revocation must not put the session back after it.
TEST(SessionCache, AnAnswerReadBeforeARevocationIsNotCached) {
    SessionCache cache(100);
    for (const bool byPlayer : {false, true}) {
        const auto seen = cache.Generation();
        if (byPlayer) {
            cache.ForgetPlayer(7);
        } else {
            cache.Forget("t");
        }
        cache.Put("t", 7, 1000, seen);
        EXPECT_FALSE(cache.Find("t", 0)) << (byPlayer ? "deletion" : "sign-out");
    }
    cache.Put("t", 7, 1000, cache.Generation());
    EXPECT_EQ(cache.Find("t", 0), 7);
}

TEST(SessionCache, StaysWithinItsCapacity) {
    SessionCache cache(3);
    for (int i = 0; i < 10; ++i) {
        cache.Put("t" + std::to_string(i), i, 1000, cache.Generation());
        EXPECT_LE(cache.Size(), 3u);
        EXPECT_EQ(cache.Find("t" + std::to_string(i), 0), i);
    }
    // Forgetting a player whose entries were dropped with the rest is harmless.
    cache.ForgetPlayer(0);
    EXPECT_EQ(cache.Find("t9", 0), 9);

    SessionCache off(0);
    off.Put("t", 1, 1000, off.Generation());
    EXPECT_FALSE(off.Find("t", 0));
}

} // namespace
} // namespace zeroin::server
