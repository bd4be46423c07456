#include "server/RedisBoard.hpp"

#include "ServerFixture.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeroin::server::testing {
namespace {

constexpr std::int64_t Big = std::int64_t{1} << 53; // past it, neighbouring whole numbers share a double

// Keys that differ in one part at a time, at the ends of each range and where doubles round.
std::vector<RankKey> Keys(const std::vector<std::int64_t>& players) {
    const auto p = [&](std::size_t i) { return players.at(i); };
    return {
        {LLONG_MAX, 0, p(0)},
        {LLONG_MAX - 1, 0, p(1)},
        {Big + 1, 5, p(2)},
        {Big, 5, p(3)},
        {Big, 4, p(4)},
        {0, LLONG_MIN, p(5)},
        {0, LLONG_MAX, p(6)},
        {0, 7, p(7)},
        {0, 7, p(8)},
        {-1, 0, p(9)},
        {LLONG_MIN + 1, 0, p(10)},
        {LLONG_MIN, 0, p(11)},
        {LLONG_MIN, 1, p(12)},
    };
}

class RedisBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage = OpenStorage(database.Url());
        storage->Migrate();
        for (int i = 0; i < 13; ++i) {
            std::string address = "r";
            address.append(std::to_string(i)).append("@example.com");
            players.push_back(*storage->CreateAccount(address, "x", "R" + std::to_string(i), 0));
        }
    }

    RedisBoard MakeBoard(const std::string& prefix) {
        return RedisBoard("BOARD", *storage, redis, prefix, log);
    }

    TestDatabase database{TestDatabase::Kind::PostgresRedis};
    std::unique_ptr<Storage> storage;
    RedisClient redis{TestDatabase::RedisAddress()};
    Log log{false};
    std::vector<std::int64_t> players;
};

// The member's bytes order every pair of keys as RanksBefore does, and give the key back.
TEST_F(RedisBoardTest, MembersOrderAsTheRanksAndDecodeToTheirKeys) {
    const auto keys = Keys(players);
    for (const auto& a : keys) {
        EXPECT_EQ(RedisBoard::KeyOfMember(RedisBoard::Member(a)), a);
        for (const auto& b : keys) {
            EXPECT_EQ(RedisBoard::Member(a) > RedisBoard::Member(b), RanksBefore(a, b))
                << a.score << "/" << a.reachedAt << "/" << a.playerId << " vs " << b.score << "/"
                << b.reachedAt << "/" << b.playerId;
        }
    }
    const std::vector<std::string> bad = {"", "12", std::string(48, 'g') + ":1",
                                          RedisBoard::Member(keys[0]) + "0"};
    for (const auto& text : bad) {
        EXPECT_FALSE(RedisBoard::KeyOfMember(text).has_value()) << text;
    }
}

// Redis itself (ZREVRANGE, ZREVRANK) gives our order, also where two scores share one double.
TEST_F(RedisBoardTest, RedisRanksTheKeysInOurOrder) {
    auto board = MakeBoard(database.RedisKeyPrefix());
    auto keys = Keys(players);
    board.Committed(keys);
    std::sort(keys.begin(), keys.end(), RanksBefore);
    const auto top = board.Top(keys.size() + 5);
    ASSERT_EQ(top.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(top[i].key, keys[i]) << i;
        EXPECT_EQ(top[i].rank, static_cast<std::int64_t>(i) + 1);
        const auto entry = board.EntryOf(keys[i].playerId);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->rank, static_cast<std::int64_t>(i) + 1);
        const auto index = std::find(players.begin(), players.end(), keys[i].playerId) - players.begin();
        EXPECT_EQ(entry->displayName, "R" + std::to_string(index));
    }
}

// Writes may reach Redis in any order: a row only improves, and a deleted player stays out.
TEST_F(RedisBoardTest, ARowOnlyImprovesAndADeletedPlayerStaysOut) {
    auto board = MakeBoard(database.RedisKeyPrefix());
    const auto ann = players[0];
    const auto bob = players[1];
    board.Committed({RankKey{50, 10, ann}, RankKey{40, 10, bob}});
    board.Committed({RankKey{50, 20, ann}, RankKey{10, 1, bob}}); // later and worse: late writes
    EXPECT_EQ(board.KeyOf(ann), (RankKey{50, 10, ann}));
    EXPECT_EQ(board.KeyOf(bob), (RankKey{40, 10, bob}));
    board.Committed({RankKey{50, 5, ann}});
    EXPECT_EQ(board.KeyOf(ann), (RankKey{50, 5, ann}));
    EXPECT_EQ(board.Size(), 2);

    storage->DeleteAccount(bob, 0);
    board.Removed(bob);
    board.Committed({RankKey{99, 0, bob}}); // a write of bob's that was on its way
    EXPECT_FALSE(board.KeyOf(bob).has_value());
    EXPECT_FALSE(board.EntryOf(bob).has_value());
    EXPECT_EQ(board.Top(10).size(), 1u);
}

// A board that Redis lost (a restart without persistence, a flushed database) is replayed from the
// database on the next check, and a new process replays it when it starts.
TEST_F(RedisBoardTest, ALostBoardIsReplayedFromTheDatabase) {
    const auto prefix = database.RedisKeyPrefix();
    auto board = MakeBoard(prefix);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto score = static_cast<std::int64_t>(10 * i);
        ASSERT_TRUE(storage->SubmitScore("BOARD", players[i], score, 100, ""));
        board.Committed({RankKey{score, 100, players[i]}});
    }
    storage->DeleteAccount(players[4], 0);
    // Not told of the deletion: the replay finds it in the database.
    const std::string key = prefix + "{BOARD}";
    redis.Command({"DEL", key, key + ":rows", key + ":names", key + ":built"});
    // Until the replay, reads fail rather than answer from what is left.
    EXPECT_THROW(board.Top(10), StorageError);
    EXPECT_THROW(board.EntryOf(players[0]), StorageError);
    // The check runs at most once a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (board.Size() == 0 && std::chrono::steady_clock::now() < deadline) {
        board.CatchUp();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto top = board.Top(10);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].key, (RankKey{30, 100, players[3]}));
    EXPECT_EQ(top[0].displayName, "R3");
    EXPECT_FALSE(board.KeyOf(players[4]).has_value());

    auto fresh = MakeBoard(prefix + "fresh:");
    EXPECT_EQ(fresh.Top(10).size(), 4u);
    EXPECT_EQ(fresh.EntryOf(players[0])->rank, 4);
}

// The rendered top of one process follows the writes of another on the same Redis (a second board, as a
// second process has) at its very next read, and its own writes at once; it is rendered again only when
// a change reached the rows it covers.
TEST_F(RedisBoardTest, TheRenderedTopFollowsWritesOfEveryProcessAndIsKeptOtherwise) {
    const auto prefix = database.RedisKeyPrefix();
    auto here = MakeBoard(prefix);
    auto there = MakeBoard(prefix);
    const auto names = [](const std::shared_ptr<const std::vector<std::string>>& rows) {
        std::vector<std::string> out;
        for (const auto& row : *rows) {
            out.push_back(nlohmann::json::parse(row)["userName"].get<std::string>());
        }
        return out;
    };
    EXPECT_TRUE(here.RenderedTop(20)->empty());
    there.Committed({RankKey{50, 1, players[0]}});
    EXPECT_EQ(names(here.RenderedTop(20)), (std::vector<std::string>{"R0"}));
    here.Committed({RankKey{60, 1, players[1]}});
    EXPECT_EQ(names(here.RenderedTop(20)), (std::vector<std::string>{"R1", "R0"}));
    there.Committed({RankKey{55, 1, players[2]}});
    EXPECT_EQ(names(here.RenderedTop(20)), (std::vector<std::string>{"R1", "R2", "R0"}));
    // A row of the same key order as before but a better score moves it up.
    there.Committed({RankKey{70, 1, players[0]}});
    EXPECT_EQ(names(here.RenderedTop(20)), (std::vector<std::string>{"R0", "R1", "R2"}));
    there.Removed(players[1]);
    EXPECT_EQ(names(here.RenderedTop(20)), (std::vector<std::string>{"R0", "R2"}));

    // Fill the covered rows; then a change below them keeps the rendered rows, one within them does not.
    std::vector<std::int64_t> more;
    for (std::size_t i = 0; i < RedisBoard::VersionedRows; ++i) {
        more.push_back(*storage->CreateAccount("m" + std::to_string(i) + "@example.com", "x",
                                               "M" + std::to_string(i), 0));
    }
    std::vector<RankKey> high;
    for (std::size_t i = 0; i < more.size(); ++i) {
        high.push_back(RankKey{1000 + static_cast<std::int64_t>(i), 1, more[i]});
    }
    there.Committed(high);
    const auto full = here.RenderedTop(20);
    ASSERT_EQ(full->size(), 20u);
    EXPECT_EQ(names(full).front(), "M" + std::to_string(more.size() - 1));
    EXPECT_EQ(here.RenderedTop(20), full);
    EXPECT_EQ(here.RenderedTop(5), full);
    there.Committed({RankKey{80, 1, players[3]}}); // rank 101
    there.Removed(players[2]);                     // rank 103
    EXPECT_EQ(here.RenderedTop(20), full);
    // More rows than were rendered are read anew, then kept too.
    const auto longer = here.RenderedTop(RedisBoard::VersionedRows);
    ASSERT_EQ(longer->size(), RedisBoard::VersionedRows);
    EXPECT_NE(longer, full);
    EXPECT_EQ(here.RenderedTop(20), longer);
    EXPECT_EQ(names(longer).back(), "M0");
    there.Committed({RankKey{1000, 0, players[4]}}); // just before M0: the last covered row
    const auto after = here.RenderedTop(RedisBoard::VersionedRows);
    EXPECT_NE(after, longer);
    EXPECT_EQ(names(after).back(), "R4");
    there.Removed(more[0]); // was just below the covered rows: nothing here changes
    EXPECT_EQ(here.RenderedTop(RedisBoard::VersionedRows), after);
    there.Removed(more.back()); // the first row
    EXPECT_EQ(names(here.RenderedTop(1)), (std::vector<std::string>{"M" + std::to_string(more.size() - 2)}));
}

// A board that Redis lost while its version survived: the replay moves the version though no replayed
// row reached the top (the database has none left), so no process shows the rows it had rendered.
TEST_F(RedisBoardTest, AReplayOfALostBoardMovesTheVersion) {
    const auto prefix = database.RedisKeyPrefix();
    auto board = MakeBoard(prefix);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(storage->SubmitScore("BOARD", players[i], 10, 100, ""));
        board.Committed({RankKey{10, 100, players[i]}});
    }
    ASSERT_EQ(board.RenderedTop(20)->size(), 2u);
    // Deleted without the board being told (as if the removal had not reached Redis), then the set lost.
    storage->DeleteAccount(players[0], 0);
    storage->DeleteAccount(players[1], 0);
    const std::string key = prefix + "{BOARD}";
    redis.Command({"DEL", key, key + ":rows", key + ":names", key + ":built"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (redis.Command({"EXISTS", key + ":built"}).integer == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        board.CatchUp();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(board.RenderedTop(20)->empty());
}

// A Redis of the test's own, to stop and start again on its port (empty: it keeps nothing on disk).
class PrivateRedis {
public:
    PrivateRedis() {
        std::mt19937 random{std::random_device{}()};
        for (int attempt = 0; attempt < 10 && pid <= 0; ++attempt) {
            port = 20000 + static_cast<int>(random() % 30000);
            Start();
        }
        if (pid <= 0) {
            throw std::runtime_error("could not start a redis-server of the test's own");
        }
    }
    ~PrivateRedis() { Stop(); }
    PrivateRedis(const PrivateRedis&) = delete;
    PrivateRedis& operator=(const PrivateRedis&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

    // Starts redis-server on the port; pid stays 0 when it exits at once (the port is taken).
    void Start() {
        const auto portText = std::to_string(port);
        pid = fork();
        if (pid == 0) {
            execlp("redis-server", "redis-server", "--port", portText.c_str(), "--bind", "127.0.0.1",
                   "--save", "", "--appendonly", "no", "--loglevel", "warning", static_cast<char*>(nullptr));
            _exit(127);
        }
        RedisClient probe(Address(), 0.2);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return;
            }
            try {
                probe.Command({"PING"});
                return;
            } catch (const StorageError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        Stop();
    }

    void Stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = 0;
        }
    }

    bool Running() const { return pid > 0; }

private:
    int port = 0;
    pid_t pid = 0;
};

// While Redis is down a committed score is still taken (the database has it) and reads fail; once Redis
// is back, empty, the board is replayed from the database with every row, also the one Redis missed.
TEST_F(RedisBoardTest, ARedisThatWasDownIsReplayedOnceItIsBack) {
    PrivateRedis own;
    RedisClient client(own.Address(), 0.5);
    RedisBoard board("BOARD", *storage, client, "down:", log);
    ASSERT_TRUE(storage->SubmitScore("BOARD", players[0], 10, 1, ""));
    board.Committed({RankKey{10, 1, players[0]}});
    ASSERT_EQ(board.Top(10).size(), 1u);

    own.Stop();
    ASSERT_TRUE(storage->SubmitScore("BOARD", players[1], 20, 1, ""));
    board.Committed({RankKey{20, 1, players[1]}}); // noted as missed, not thrown
    EXPECT_THROW(board.Top(10), StorageError);

    own.Start();
    ASSERT_TRUE(own.Running());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            board.CatchUp();
            if (board.Size() == 2) {
                break;
            }
        } catch (const StorageError&) {
            // not answering yet, or the check ran within the last second
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto top = board.Top(10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].key, (RankKey{20, 1, players[1]}));
    EXPECT_EQ(top[0].displayName, "R1");
    EXPECT_EQ(top[1].key, (RankKey{10, 1, players[0]}));
}

// A replay that finds the set short of the rows it put in (Redis lost data while it ran) does not mark
// the board built: the reads keep failing until a whole replay succeeds.
TEST_F(RedisBoardTest, AReplayThatLosesRowsLeavesTheBoardUnbuilt) {
    const auto prefix = database.RedisKeyPrefix();
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(storage->SubmitScore("BOARD", players[i], static_cast<std::int64_t>(i), 1, ""));
    }
    // A replayed row that does not land, as with data lost mid-replay: a stale "gone" keeps it out.
    redis.Command({"HSET", prefix + "{BOARD}:rows", std::to_string(players[1]), "gone"});
    auto board = MakeBoard(prefix);
    EXPECT_EQ(redis.Command({"EXISTS", prefix + "{BOARD}:built"}).integer, 0);
    EXPECT_THROW(board.Top(10), StorageError);
    redis.Command({"HDEL", prefix + "{BOARD}:rows", std::to_string(players[1])});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (redis.Command({"EXISTS", prefix + "{BOARD}:built"}).integer == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        try {
            board.CatchUp();
        } catch (const StorageError&) {
            // checked again a second later
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(board.Top(10).size(), 3u);
}

// The real server on a Redis that loses everything (FLUSHALL, as a restart without persistence does):
// every top read and player read is the whole board or 500 INTERNAL, never a short or empty one.
TEST(ServerRedisLoss, ReadsAfterRedisLostItsDataAreWholeOrFail) {
    PrivateRedis own;
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url(), {"--redis", own.Address(), "--quiet"});
    Client c(server.Port());
    constexpr int players = 20;
    std::vector<Account> accounts;
    for (int i = 0; i < players; ++i) {
        accounts.push_back(MustRegister(c, "lost" + std::to_string(i) + "@example.com"));
        ASSERT_EQ(Event(c, accounts.back().token, ClassicEvent, {{"SCORE", 100 + i}}).status, 200);
    }
    ASSERT_EQ(Top(c, Classic, players).json["data"].size(), static_cast<std::size_t>(players));

    RedisClient(own.Address()).Command({"FLUSHALL"});
    int failed = 0;
    int whole = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int read = 0; whole < 20 && std::chrono::steady_clock::now() < deadline; ++read) {
        const auto top = Top(c, Classic, players);
        const auto entry =
            PlayerEntries(c, accounts[static_cast<std::size_t>(read % players)].token, {Classic});
        for (const auto* reply : {&top, &entry}) {
            if (reply->status == 500) {
                EXPECT_EQ(reply->ErrorCode(), "INTERNAL") << reply->body;
                ++failed;
            } else {
                ASSERT_EQ(reply->status, 200) << reply->body;
            }
        }
        if (top.status == 200) {
            ASSERT_EQ(top.json["data"].size(), static_cast<std::size_t>(players))
                << "read " << read << ": " << top.body;
            ++whole;
        }
        if (entry.status == 200) {
            ASSERT_TRUE(entry.json["data"].contains(Classic)) << "read " << read << ": " << entry.body;
        }
    }
    EXPECT_EQ(whole, 20) << "the board was not replayed; " << failed << " reads failed";
}

} // namespace
} // namespace zeroin::server::testing
