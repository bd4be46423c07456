#include "ServerFixture.hpp"
#include "server/Storage.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zeroin::server::testing {
namespace {

using json = nlohmann::json;

// Three server processes on one PostgreSQL, alone or with the leaderboards in one Redis: the scale-out
// set-up, behind whatever balancer spreads the players over them.
class ThreeServers : public ::testing::TestWithParam<TestDatabase::Kind> {
protected:
    void SetUp() override {
        database = std::make_unique<TestDatabase>(GetParam());
        for (auto& server : servers) {
            server = std::make_unique<ServerProcess>(database->Url());
        }
    }

    std::unique_ptr<TestDatabase> database;
    std::array<std::unique_ptr<ServerProcess>, 3> servers;
};

// A field of the player's classic entry in a reply, 0 when the player has none.
std::int64_t EntryField(const Reply& reply, const char* field) {
    const auto& data = reply.json.value("data", json::object());
    return data.contains(Classic) ? data[Classic].value(field, std::int64_t{0}) : 0;
}

std::int64_t RankOn(Client& client, const std::string& token) {
    return EntryField(PlayerEntries(client, token, {Classic}), "rank");
}

// A score sent to any one process is ranked by the other two within their board refresh, and a sign-out
// on one is honoured by the others within their revocation poll, even where the token was cached.
TEST_P(ThreeServers, EachRanksTheOthersScoresAndHonoursTheirSignOuts) {
    std::vector<std::unique_ptr<Client>> clients;
    for (const auto& server : servers) {
        clients.push_back(std::make_unique<Client>(server->Port()));
    }
    const std::array<std::string, 3> names = {"Ann", "Bob", "Cy"};
    std::vector<Account> players;
    for (std::size_t i = 0; i < names.size(); ++i) {
        players.push_back(MustRegister(*clients[i], "player" + std::to_string(i) + "@example.com",
                                       "correct horse", names[i]));
    }

    // Each player scores on their own process, lower than the one before; then the last one overtakes.
    const std::vector<std::pair<std::size_t, int>> rounds = {{0, 30}, {1, 20}, {2, 10}, {2, 40}};
    const std::vector<std::vector<std::string>> orders = {
        {"Ann"}, {"Ann", "Bob"}, {"Ann", "Bob", "Cy"}, {"Cy", "Ann", "Bob"}};
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        const auto [writer, score] = rounds[round];
        ASSERT_EQ(Event(*clients[writer], players[writer].token, ClassicEvent, {{"SCORE", score}}).status,
                  200);
        for (std::size_t reader = 0; reader < clients.size(); ++reader) {
            SCOPED_TRACE("round " + std::to_string(round) + ", read on process " + std::to_string(reader));
            const auto& expected = orders[round];
            const auto top = Eventually([&] { return Top(*clients[reader], Classic, 20); },
                                        [&](const Reply& r) {
                                            if (r.json["data"].size() != expected.size()) {
                                                return false;
                                            }
                                            for (std::size_t i = 0; i < expected.size(); ++i) {
                                                if (r.json["data"][i]["userName"] != expected[i]) {
                                                    return false;
                                                }
                                            }
                                            return true;
                                        },
                                        CrossProcessSeconds);
            EXPECT_EQ(top.json["data"].size(), expected.size()) << top.body;
            EXPECT_EQ(top.json["data"][0]["userName"], expected[0]) << top.body;
            EXPECT_EQ(RankOn(*clients[reader], players[writer].token),
                      round == 3 ? 1 : static_cast<std::int64_t>(writer + 1));
        }
    }

    // Ann's second token, used (and so cached) on every process, then signed out on the middle one.
    const auto second = SignIn(*clients[1], "player0@example.com", "correct horse");
    ASSERT_EQ(second.status, 200) << second.body;
    const auto token = second.json["authToken"].get<std::string>();
    for (auto& client : clients) {
        ASSERT_EQ(PlayerEntries(*client, token, {Classic}).status, 200);
    }
    ASSERT_EQ(clients[1]->Post("/v1/signout", std::string(), token).status, 200);
    for (const std::size_t other : {std::size_t{0}, std::size_t{2}}) {
        const auto after = Eventually([&] { return PlayerEntries(*clients[other], token, {Classic}); },
                                      [](const Reply& r) { return r.status == 401; }, CrossProcessSeconds);
        EXPECT_EQ(after.status, 401) << "process " << other << ": " << after.body;
        // Ann's first token is another session, and stays good.
        EXPECT_EQ(PlayerEntries(*clients[other], players[0].token, {Classic}).status, 200);
    }
}

// One writer: a player who sends rising scores and saves to one process, one at a time, and remembers
// the last of each that was answered 200.
struct Writer {
    Account account;
    std::atomic<int> lastScore{0};
    std::atomic<int> lastSave{0};
    std::atomic<int> answered{0};
};

void WriteUntilRefused(std::uint16_t port, Writer& writer) {
    Client client(port);
    try {
        for (int n = 1;; ++n) {
            const bool save = n % 2 == 0;
            const auto reply = save ? Event(client, writer.account.token, "SAVEJSONDATA_PLAYER",
                                            {{"KEY", "GameData"}, {"DATA", {{"n", n}}}})
                                    : Event(client, writer.account.token, ClassicEvent, {{"SCORE", n}});
            if (reply.status != 200) {
                return;
            }
            (save ? writer.lastSave : writer.lastScore) = n;
            ++writer.answered;
        }
    } catch (const std::exception&) {
        // The process is gone: what it answered before is what counts.
    }
}

// kill -9 of one process while it answers a stream of scores and saves loses none it answered: each is
// in the database, and the other processes rank the scores.
TEST_P(ThreeServers, KillingOneWhileItAnswersWritesLosesNoAnsweredWrite) {
    constexpr int WritersCount = 6;
    constexpr int AnsweredBeforeKill = 20;
    Client registrar(servers[1]->Port());
    std::vector<std::unique_ptr<Writer>> writers;
    for (int i = 0; i < WritersCount; ++i) {
        auto writer = std::make_unique<Writer>();
        writer->account = MustRegister(registrar, "w" + std::to_string(i) + "@example.com");
        writers.push_back(std::move(writer));
    }
    std::vector<std::thread> threads;
    for (auto& writer : writers) {
        threads.emplace_back([&, port = servers[0]->Port()] { WriteUntilRefused(port, *writer); });
    }
    const auto busy = [&] {
        for (const auto& writer : writers) {
            if (writer->answered < AnsweredBeforeKill) {
                return false;
            }
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!busy() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(busy()) << "the writers did not get going";
    servers[0]->Signal(SIGKILL);
    servers[0]->Wait();
    for (auto& thread : threads) {
        thread.join();
    }

    auto storage = OpenStorage(database->Url());
    const auto board = storage->ScoreChangesSince(Classic, 0);
    Client survivor(servers[2]->Port());
    for (const auto& writer : writers) {
        const auto id = std::stoll(writer->account.playerId);
        SCOPED_TRACE(writer->account.playerId);
        std::int64_t stored = 0;
        for (const auto& change : board.changes) {
            if (change.playerId == id && !change.removed) {
                stored = change.score;
            }
        }
        EXPECT_GE(stored, writer->lastScore.load());
        const auto saved = storage->LoadData(id, "GameData");
        ASSERT_TRUE(saved.has_value());
        EXPECT_GE(json::parse(*saved).value("n", 0), writer->lastSave.load()) << *saved;
        // A board in Redis may lack a score the killed process committed and never answered (until a
        // replay); one kept in memory catches up to the database's row.
        const auto ranks = [&](const Reply& r) {
            const auto score = EntryField(r, "SCORE");
            return score >= writer->lastScore && (database->UsesRedis() || score == stored);
        };
        const auto entry =
            Eventually([&] { return PlayerEntries(survivor, writer->account.token, {Classic}); }, ranks,
                       CrossProcessSeconds);
        EXPECT_TRUE(ranks(entry)) << "answered " << writer->lastScore << ", stored " << stored << ": "
                                  << entry.body;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ThreeServers,
                         ::testing::Values(TestDatabase::Kind::Postgres, TestDatabase::Kind::PostgresRedis),
                         KindName);

} // namespace
} // namespace zeroin::server::testing
