#include "ServerFixture.hpp"
#include "server/Storage.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace zeroin::server::testing {
namespace {

using json = nlohmann::json;

// Two server processes on one PostgreSQL database: each sees the other's writes, scores within its
// board refresh and sign-outs and deletions within its revocation poll.
TEST(SharedPostgres, TwoServersSeeEachOthersWrites) {
    TestDatabase database(TestDatabase::Kind::Postgres);
    ServerProcess first(database.Url());
    ServerProcess second(database.Url());
    Client a(first.Port());
    Client b(second.Port());

    const auto ann = MustRegister(a, "ann@example.com", "correct horse", "Ann");
    const auto onB = SignIn(b, "ann@example.com", "correct horse");
    ASSERT_EQ(onB.status, 200) << onB.body;
    const auto bobToken = MustRegister(b, "bob@example.com", "correct horse", "Bob").token;
    EXPECT_EQ(Register(a, "bob@example.com", "another one", "Bob2").ErrorCode(), "TAKEN");

    // A token issued by one server is good on the other.
    ASSERT_EQ(Event(b, ann.token, ClassicEvent, {{"SCORE", 70}}).status, 200);
    ASSERT_EQ(Event(a, bobToken, ClassicEvent, {{"SCORE", 80}}).status, 200);
    for (Client* client : {&a, &b}) {
        const auto top =
            Eventually([&] { return Top(*client, Classic, 20); },
                       [](const Reply& r) { return r.json["data"].size() == 2; }, CrossProcessSeconds);
        ASSERT_EQ(top.json["data"].size(), 2u) << top.body;
        EXPECT_EQ(top.json["data"][0]["userName"], "Bob");
        EXPECT_EQ(top.json["data"][1]["userName"], "Ann");
        EXPECT_EQ(PlayerEntries(*client, ann.token, {Classic}).json["data"][Classic]["rank"], 2);
    }

    ASSERT_EQ(Event(b, ann.token, "SAVEJSONDATA_PLAYER",
                    {{"KEY", "GameData"}, {"DATA", {{"GameData", {{"v", 2}}}}}})
                  .status,
              200);
    EXPECT_EQ(
        Event(a, ann.token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}}).json["scriptData"]["GameData"],
        (json{{"GameData", {{"v", 2}}}}));

    // A sign-out and a deletion on one server hold on the other.
    const auto bToken = onB.json["authToken"].get<std::string>();
    ASSERT_EQ(b.Post("/v1/signout", std::string(), bToken).status, 200);
    EXPECT_EQ(PlayerEntries(a, bToken, {Classic}).status, 401);
    ASSERT_EQ(b.Post("/v1/account/delete", std::string(), bobToken).status, 200);
    const auto after =
        Eventually([&] { return Top(a, Classic, 20); },
                   [](const Reply& r) { return r.json["data"].size() == 1; }, CrossProcessSeconds);
    ASSERT_EQ(after.json["data"].size(), 1u) << after.body;
    EXPECT_EQ(after.json["data"][0]["userName"], "Ann");
    EXPECT_EQ(PlayerEntries(a, ann.token, {Classic}).json["data"][Classic]["rank"], 1);

    EXPECT_EQ(first.Stop(), 0);
    EXPECT_EQ(second.Stop(), 0);
}

// Another process's new best moves the change mark (a notification) and a save does not, so boards catch
// up only when a leaderboard changed. The mark is also forced every second; a round that took longer is
// tried again.
TEST(SharedPostgres, OnlyLeaderboardChangesMoveTheChangeMark) {
    TestDatabase database(TestDatabase::Kind::Postgres);
    auto writer = OpenStorage(database.Url());
    writer->Migrate();
    auto reader = OpenStorage(database.Url());
    const auto player = *writer->CreateAccount("ann@example.com", "x", "Ann", 0);
    bool checked = false;
    for (int round = 0; round < 5 && !checked; ++round) {
        const auto started = std::chrono::steady_clock::now();
        const auto before = reader->ChangeMark();
        ASSERT_TRUE(before.has_value());
        writer->SaveData(player, "GameData", "{}", round, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto afterSave = reader->ChangeMark();
        ASSERT_TRUE(writer->SubmitScore("BOARD", player, 10 + round, 0));
        auto afterScore = reader->ChangeMark();
        while (afterScore == afterSave &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(2)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            afterScore = reader->ChangeMark();
        }
        EXPECT_NE(afterScore, afterSave);
        if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(900)) {
            EXPECT_EQ(afterSave, before);
            checked = true;
        }
    }
    EXPECT_TRUE(checked) << "every round took longer than the forced mark's second";
}

// Committers' batches that hold the same players in opposite orders must not deadlock: PostgreSQL would
// abort one of them and every write in it would be answered with an error.
TEST(SharedPostgres, BatchesOfTheSamePlayersInOppositeOrdersAllCommit) {
    TestDatabase database(TestDatabase::Kind::Postgres);
    auto storage = OpenStorage(database.Url());
    storage->Migrate();
    std::vector<std::int64_t> players;
    for (int i = 0; i < 6; ++i) {
        players.push_back(*storage->CreateAccount("p" + std::to_string(i) + "@example.com", "x", "P", 0));
    }
    std::atomic<int> failed{0};
    std::vector<std::thread> committers;
    for (int t = 0; t < 4; ++t) {
        committers.emplace_back([&, t] {
            auto own = OpenStorage(database.Url());
            for (int round = 0; round < 40; ++round) {
                std::vector<BatchedWrite> batch;
                for (std::size_t i = 0; i < players.size(); ++i) {
                    const auto player = players[t % 2 == 0 ? i : players.size() - 1 - i];
                    BatchedWrite save;
                    save.kind = BatchedWrite::Kind::Save;
                    save.playerId = player;
                    save.now = round;
                    save.key = "GameData";
                    save.data = "{}";
                    save.keepVersions = 2;
                    batch.push_back(save);
                }
                try {
                    own->WriteBatch(batch);
                } catch (const std::exception&) {
                    ++failed;
                }
            }
        });
    }
    for (auto& committer : committers) {
        committer.join();
    }
    EXPECT_EQ(failed, 0);
}

class SharedRedis : public ::testing::TestWithParam<TestDatabase::Kind> {};

// With the boards in Redis, two processes share one board with no catch-up: a score answered by one is in
// the other's very next read, though neither looks for the other's writes for a minute.
TEST_P(SharedRedis, TwoServersReadOneBoardAtOnce) {
    TestDatabase database(GetParam());
    ServerProcess first(database.Url(), {"--board-refresh-ms", "60000"});
    ServerProcess second(database.Url(), {"--board-refresh-ms", "60000"});
    Client a(first.Port());
    Client b(second.Port());
    const auto ann = MustRegister(a, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(b, "bob@example.com", "correct horse", "Bob");
    for (const std::int64_t score : {10, 30, 50}) {
        ASSERT_EQ(Event(a, ann.token, ClassicEvent, {{"SCORE", score}}).status, 200);
        EXPECT_EQ(Top(b, Classic, 20).json["data"][0]["SCORE"], score);
        ASSERT_EQ(Event(b, bob.token, ClassicEvent, {{"SCORE", score + 5}}).status, 200);
        const auto top = Top(a, Classic, 20);
        ASSERT_EQ(top.json["data"].size(), 2u) << top.body;
        EXPECT_EQ(top.json["data"][0]["userName"], "Bob");
        EXPECT_EQ(PlayerEntries(b, ann.token, {Classic}).json["data"][Classic]["rank"], 2);
    }
    // A score below the row the other process wrote is not a new best here either.
    EXPECT_EQ(Event(a, bob.token, ClassicEvent, {{"SCORE", 40}}).json["scriptData"]["newBest"], false);
    ASSERT_EQ(b.Post("/v1/account/delete", std::string(), bob.token).status, 200);
    const auto after = Top(a, Classic, 20);
    ASSERT_EQ(after.json["data"].size(), 1u) << after.body;
    EXPECT_EQ(after.json["data"][0]["userName"], "Ann");
    EXPECT_EQ(first.Stop(), 0);
    EXPECT_EQ(second.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, SharedRedis,
                         ::testing::Values(TestDatabase::Kind::PostgresRedis,
                                           TestDatabase::Kind::SqliteRedis),
                         KindName);

// A token that one process has cached stops working there within its revocation poll once another
// process signs it out or deletes its account; until the poll it may still work, which is the bound the
// protocol documents.
TEST(SharedPostgres, RevocationsReachAnotherProcessWithinItsPoll) {
    TestDatabase database(TestDatabase::Kind::Postgres);
    ServerProcess first(database.Url(), {"--revocation-poll-ms", "50"});
    ServerProcess second(database.Url(), {"--revocation-poll-ms", "50"});
    Client a(first.Port());
    Client b(second.Port());

    const auto ann = MustRegister(a, "ann@example.com");
    const auto bob = MustRegister(a, "bob@example.com");
    const auto annOnB = SignIn(b, "ann@example.com", "correct horse").json["authToken"].get<std::string>();
    // Each token is used on the first process, so its session is cached there.
    for (const auto& token : {ann.token, bob.token, annOnB}) {
        ASSERT_EQ(PlayerEntries(a, token, {Classic}).status, 200);
    }
    const auto refused = [](const Reply& r) { return r.status == 401; };
    const auto entries = [&](const std::string& token) {
        return [&a, token] { return PlayerEntries(a, token, {Classic}); };
    };

    ASSERT_EQ(b.Post("/v1/signout", std::string(), annOnB).status, 200);
    EXPECT_EQ(Eventually(entries(annOnB), refused, CrossProcessSeconds).ErrorCode(), "NOT_SIGNED_IN");
    // Only the signed-out token ended.
    EXPECT_EQ(PlayerEntries(a, ann.token, {Classic}).status, 200);

    ASSERT_EQ(b.Post("/v1/account/delete", std::string(), bob.token).status, 200);
    EXPECT_EQ(Eventually(entries(bob.token), refused, CrossProcessSeconds).ErrorCode(), "NOT_SIGNED_IN");
    // A write that the cache still let in meets the deleted account in the database and is refused too.
    EXPECT_EQ(Event(a, bob.token, ClassicEvent, {{"SCORE", 1}}).status, 401);
    EXPECT_EQ(PlayerEntries(a, ann.token, {Classic}).status, 200);

    EXPECT_EQ(first.Stop(), 0);
    EXPECT_EQ(second.Stop(), 0);
}

} // namespace
} // namespace zeroin::server::testing
