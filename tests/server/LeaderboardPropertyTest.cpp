#include "ServerHarness.hpp"
#include "server/Leaderboard.hpp"
#include "server/RedisBoard.hpp"
#include "server/Storage.hpp"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace zeroin::server::testing {
namespace {

// The boards of one kind of database: in memory, or in the tests' Redis under the database's prefix (a
// board made with another prefix starts empty and is replayed from the database).
class LeaderboardProperty : public ::testing::TestWithParam<TestDatabase::Kind> {
protected:
    std::unique_ptr<Board> MakeBoard(const std::string& code, Storage& storage, const std::string& prefix) {
        if (!database.UsesRedis()) {
            return std::make_unique<Leaderboard>(code, storage);
        }
        if (!redis) {
            redis = std::make_unique<RedisClient>(TestDatabase::RedisAddress());
        }
        return std::make_unique<RedisBoard>(code, storage, *redis, prefix, log);
    }

    TestDatabase database{GetParam()};
    Log log{false};
    std::unique_ptr<RedisClient> redis;
};

// Many writers submit random scores at once, some through a second board as a second node would, while
// the boards catch up concurrently; afterwards every player's rank on each board equals one plus the SQL
// count of better rows, a rebuild agrees, and each row carries its player's display name.
TEST_P(LeaderboardProperty, EveryRankEqualsTheSqlCountOfBetterRows) {
    auto storage = OpenStorage(database.Url());
    storage->Migrate();
    constexpr int players = 150;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < players; ++i) {
        // Appended rather than chained with +, which g++ 12 misreads as an overlapping copy.
        std::string address = "p";
        address.append(std::to_string(i)).append("@example.com");
        ids.push_back(*storage->CreateAccount(address, "x", "P" + std::to_string(i), 0));
    }
    const auto prefix = database.RedisKeyPrefix();
    auto boardA = MakeBoard("BOARD", *storage, prefix);
    auto boardB = MakeBoard("BOARD", *storage, prefix);
    auto otherBoard = MakeBoard("OTHER", *storage, prefix);
    Board& nodeA = *boardA;
    Board& nodeB = *boardB;
    Board& other = *otherBoard;

    std::atomic<int> accepted{0};
    std::vector<std::thread> writers;
    writers.reserve(8);
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            std::mt19937_64 random(static_cast<std::uint64_t>(w) * 7919);
            for (int i = 0; i < 120; ++i) {
                const auto player = ids[random() % ids.size()];
                // A narrow score range, so equal scores are common and the time decides.
                const auto score = static_cast<std::int64_t>(random() % 40);
                const bool onOther = random() % 2;
                const auto at = static_cast<std::int64_t>(random() % 1000);
                Board& reader = w % 2 ? nodeA : nodeB;
                // As the service does: the writer's board takes the committed new best.
                if (storage->SubmitScore(onOther ? "OTHER" : "BOARD", player, score, at, "")) {
                    ++accepted;
                    (onOther ? other : reader).Committed({RankKey{score, at, player}});
                }
                reader.CatchUp();
                (void)reader.EntryOf(player);
                if (i % 10 == 0) {
                    (void)reader.Top(10);
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    ASSERT_GT(accepted.load(), 0);
    for (Board* board : {&nodeA, &nodeB, &other}) {
        board->CatchUp();
    }
    auto rebuiltBoard = MakeBoard("BOARD", *storage, prefix + "rebuilt:");
    Board& rebuilt = *rebuiltBoard;
    rebuilt.CatchUp();
    int ranked = 0;
    for (const auto id : ids) {
        const auto a = nodeA.EntryOf(id);
        const auto b = nodeB.EntryOf(id);
        const auto r = rebuilt.EntryOf(id);
        ASSERT_EQ(a.has_value(), r.has_value());
        ASSERT_EQ(b.has_value(), r.has_value());
        if (!a) {
            continue;
        }
        ++ranked;
        const auto better = storage->CountBetter("BOARD", a->key.score, a->key.reachedAt, id);
        EXPECT_EQ(a->rank, better + 1) << "player " << id;
        EXPECT_EQ(b->rank, a->rank);
        EXPECT_EQ(r->rank, a->rank);
        EXPECT_EQ(r->key, a->key);
        const auto index = std::find(ids.begin(), ids.end(), id) - ids.begin();
        EXPECT_EQ(a->displayName, "P" + std::to_string(index));
        EXPECT_EQ(b->displayName, a->displayName);
    }
    EXPECT_GT(ranked, players / 2);
    const auto top = nodeA.Top(static_cast<std::size_t>(players));
    ASSERT_EQ(top.size(), static_cast<std::size_t>(ranked));
    for (std::size_t i = 1; i < top.size(); ++i) {
        EXPECT_TRUE(RanksBefore(top[i - 1].key, top[i].key));
    }
    // The other board's rows never leak into this one.
    for (const auto& row : other.Top(static_cast<std::size_t>(players))) {
        EXPECT_EQ(storage->CountBetter("OTHER", row.key.score, row.key.reachedAt, row.key.playerId) + 1,
                  row.rank);
    }

    // Deleting accounts removes their rows from every index that catches up.
    for (std::size_t i = 0; i < ids.size(); i += 3) {
        storage->DeleteAccount(ids[i], 0);
        nodeA.Removed(ids[i]);
    }
    nodeB.CatchUp();
    for (const auto id : ids) {
        const auto a = nodeA.EntryOf(id);
        if (a) {
            EXPECT_EQ(a->rank, storage->CountBetter("BOARD", a->key.score, a->key.reachedAt, id) + 1);
        }
    }
    EXPECT_FALSE(nodeB.EntryOf(ids[0]).has_value());
}

INSTANTIATE_TEST_SUITE_P(Databases, LeaderboardProperty,
                         ::testing::Values(TestDatabase::Kind::Sqlite, TestDatabase::Kind::Postgres,
                                           TestDatabase::Kind::PostgresRedis,
                                           TestDatabase::Kind::SqliteRedis),
                         [](const auto& info) { return KindText(info.param); });

} // namespace
} // namespace zeroin::server::testing
