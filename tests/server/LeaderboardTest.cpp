#include "server/Leaderboard.hpp"

#include "ServerHarness.hpp"
#include "server/Storage.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace zeroin::server::testing {
namespace {

// The rendered first rows always equal the ranks, whether a change lands in them, below them, or moves a
// row across their edge; and each carries its player's profile.
TEST(Leaderboard, RenderedTopFollowsEveryChangeThatReachesIt) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    auto storage = OpenStorage(database.Url());
    storage->Migrate();
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 12; ++i) {
        std::string address = "p";
        address.append(std::to_string(i)).append("@example.com");
        std::string name = "Name \"";
        name.append(std::to_string(i));
        ids.push_back(*storage->CreateAccount(address, "x", name, 0));
    }
    constexpr std::size_t rendered = 4;
    Leaderboard board("BOARD", *storage, rendered);
    std::mt19937_64 random(99);
    for (int step = 0; step < 200; ++step) {
        const auto player = ids[random() % ids.size()];
        if (step % 25 == 24) {
            storage->DeleteAccount(player, step);
            std::erase(ids, player);
        } else {
            storage->SubmitScore("BOARD", player, static_cast<std::int64_t>(random() % 30), step, "");
        }
        board.CatchUp();
        const auto top = board.Top(rendered);
        const auto texts = board.RenderedTop(rendered);
        ASSERT_EQ(texts->size(), top.size());
        for (std::size_t i = 0; i < top.size(); ++i) {
            const auto entry = nlohmann::json::parse((*texts)[i]);
            EXPECT_EQ(entry["rank"], top[i].rank);
            EXPECT_EQ(entry["SCORE"], top[i].key.score);
            EXPECT_EQ(entry["userId"], std::to_string(top[i].key.playerId));
            EXPECT_EQ(entry["userName"], top[i].displayName);
            EXPECT_EQ(entry["city"], "");
            EXPECT_EQ(entry["country"], "");
        }
        if (HasFailure()) {
            FAIL() << "at step " << step;
        }
    }
}

} // namespace
} // namespace zeroin::server::testing
