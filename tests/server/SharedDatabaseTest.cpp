#include "ServerFixture.hpp"
#include "server/Leaderboard.hpp"
#include "server/Storage.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <limits>
#include <memory>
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
        ASSERT_TRUE(writer->SubmitScore("BOARD", player, 10 + round, 0, ""));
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

BatchedWrite ScoreWrite(std::int64_t player, std::int64_t score) {
    BatchedWrite write;
    write.playerId = player;
    write.board = "BOARD";
    write.score = score;
    return write;
}

BatchedWrite SaveWrite(std::int64_t player, std::string data, int keepVersions, std::int64_t now = 0) {
    BatchedWrite write;
    write.kind = BatchedWrite::Kind::Save;
    write.playerId = player;
    write.now = now;
    write.key = "GameData";
    write.data = std::move(data);
    write.keepVersions = keepVersions;
    return write;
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
                    batch.push_back(SaveWrite(player, "{}", 2, round));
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

// A raw connection of the test's own, to hold a row lock across the storage's writes.
class RawConnection {
public:
    explicit RawConnection(const std::string& url) : connection(PQconnectdb(url.c_str())) {}
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection() { PQfinish(connection); }
    std::string Value(const std::string& sql) {
        PGresult* result = PQexec(connection, sql.c_str());
        std::string value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : PQresultErrorMessage(result);
        PQclear(result);
        return value;
    }

private:
    PGconn* connection;
};

// A migrated database with two players, for tests of the storage's writers on their own.
class PostgresWriters : public ::testing::Test {
protected:
    TestDatabase database{TestDatabase::Kind::Postgres};
    std::unique_ptr<Storage> storage = Migrated(database.Url());
    const std::int64_t ann = *storage->CreateAccount("ann@example.com", "x", "Ann", 0);
    const std::int64_t bob = *storage->CreateAccount("bob@example.com", "x", "Bob", 0);

private:
    static std::unique_ptr<Storage> Migrated(const std::string& url) {
        auto storage = OpenStorage(url);
        storage->Migrate();
        return storage;
    }
};

// Until exactly this many connections to the test's database wait for a lock.
void WaitForWaiters(RawConnection& watcher, int waiters) {
    const auto wanted = std::to_string(waiters);
    while (watcher.Value("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                         "wait_event_type = 'Lock'") != wanted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Writers of different players share no lock, and a score whose transaction began before another's but
// committed after it still reaches a board that caught up in between: a catch-up that went by the
// highest version it read would skip it for good.
TEST_F(PostgresWriters, AScoreThatCommitsAfterALaterOneStillReachesTheBoard) {
    Leaderboard board("BOARD", *storage);
    board.CatchUp();

    // Ann's insert waits on her account's row (its key check) after it drew its version and writer.
    RawConnection holder(database.Url());
    holder.Value("BEGIN");
    ASSERT_EQ(holder.Value("SELECT id FROM accounts WHERE id = " + std::to_string(ann) + " FOR UPDATE"),
              std::to_string(ann));
    auto annWrite = std::async(std::launch::async, [&] {
        auto own = OpenStorage(database.Url());
        return own->WriteBatch({ScoreWrite(ann, 50)});
    });
    RawConnection watcher(database.Url());
    WaitForWaiters(watcher, 1);

    auto bobWrite = std::async(std::launch::async, [&] {
        auto own = OpenStorage(database.Url());
        return own->WriteBatch({ScoreWrite(bob, 40)});
    });
    const bool bobCommitted = bobWrite.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(bobCommitted) << "Bob's write waited for Ann's";
    if (bobCommitted) {
        EXPECT_EQ(bobWrite.get(), std::vector<WriteOutcome>{WriteOutcome::NewBest});
        board.CatchUp();
        ASSERT_EQ(board.Top(20).size(), 1u);
        EXPECT_EQ(board.Top(20)[0].displayName, "Bob");
    }

    holder.Value("COMMIT");
    EXPECT_EQ(annWrite.get(), std::vector<WriteOutcome>{WriteOutcome::NewBest});
    board.CatchUp();
    const auto top = board.Top(20);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].displayName, "Ann");
    EXPECT_EQ(top[1].displayName, "Bob");
}

// A batch's statements go to PostgreSQL at once. One that fails (text that is not UTF-8) undoes the whole
// batch, which is reported as failed, and the storage goes on: the next batch commits.
TEST_F(PostgresWriters, AFailedStatementInABatchUndoesItAndTheNextBatchCommits) {
    for (int round = 0; round < 3; ++round) {
        EXPECT_THROW(storage->WriteBatch({SaveWrite(ann, "{\"v\":1}", 2), ScoreWrite(ann, 10),
                                          SaveWrite(bob, "\xff\xfe", 2), ScoreWrite(bob, 20)}),
                     StorageError);
    }
    EXPECT_FALSE(storage->LoadData(ann, "GameData").has_value());
    EXPECT_TRUE(storage->ScoreChangesSince("BOARD", 0).changes.empty());

    EXPECT_EQ(storage->WriteBatch({SaveWrite(ann, "{\"v\":2}", 2), ScoreWrite(bob, 20), ScoreWrite(bob, 10)}),
              (std::vector<WriteOutcome>{WriteOutcome::Saved, WriteOutcome::NewBest, WriteOutcome::NotBest}));
    EXPECT_EQ(storage->LoadData(ann, "GameData"), "{\"v\":2}");
}

// A deletion waits for a score of the same player that is being written, and its removal then names
// that board: a board that caught up in between drops the row. The score's batch is held after its
// insert by a save of another player whose account row is locked; the deletion, once past its reads,
// by a lock on the player's session, which it deletes.
TEST_F(PostgresWriters, ADeletionRemovesAScoreThatWasBeingWritten) {
    storage->CreateSession("ann-session", ann, std::numeric_limits<std::int64_t>::max());
    Leaderboard board("BOARD", *storage);
    board.CatchUp();

    RawConnection bobsAccount(database.Url());
    bobsAccount.Value("BEGIN");
    ASSERT_EQ(bobsAccount.Value("SELECT id FROM accounts WHERE id = " + std::to_string(bob) + " FOR UPDATE"),
              std::to_string(bob));
    RawConnection annsSession(database.Url());
    annsSession.Value("BEGIN");
    ASSERT_EQ(annsSession.Value("SELECT player_id FROM sessions WHERE token_hash = 'ann-session' FOR UPDATE"),
              std::to_string(ann));
    RawConnection watcher(database.Url());

    auto score = std::async(std::launch::async, [&] {
        auto own = OpenStorage(database.Url());
        return own->WriteBatch({ScoreWrite(ann, 50), SaveWrite(bob, "{}", 1)});
    });
    WaitForWaiters(watcher, 1);
    auto deletion = std::async(std::launch::async, [&] {
        auto own = OpenStorage(database.Url());
        own->DeleteAccount(ann, 1);
    });
    WaitForWaiters(watcher, 2);

    bobsAccount.Value("COMMIT");
    EXPECT_EQ(score.get(), (std::vector<WriteOutcome>{WriteOutcome::NewBest, WriteOutcome::Saved}));
    WaitForWaiters(watcher, 1); // the deletion, on Ann's session
    board.CatchUp();
    ASSERT_EQ(board.Top(20).size(), 1u);

    annsSession.Value("COMMIT");
    deletion.get();
    board.CatchUp();
    EXPECT_TRUE(board.Top(20).empty());
    EXPECT_EQ(storage->WriteBatch({ScoreWrite(ann, 60)}),
              std::vector<WriteOutcome>{WriteOutcome::AccountGone});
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
