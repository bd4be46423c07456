// New-best score submissions with and without the replay of their plays, side by side: one server that
// ranks verified plays (each with its ticket) and one that takes bare scores (--unverified-scores
// accept), each on a fresh database of the same kind, the same players, the same scores, the same
// client threads. Prints each round's rate and the ratio.
//
//   zeroin_verified_submissions [--database sqlite|postgresql://...] [--players N] [--plays K]
//                               [--threads T] [--rounds R] [--offline 1]
// A PostgreSQL URL names a cluster on which databases of its own are created and dropped.

#include "ServerHarness.hpp"
#include "protocol/PlayRecordJson.hpp"
#include "tests/rules/RecordedPlays.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zeroin::server::testing;
using json = nlohmann::json;

struct Settings {
    std::string database = "sqlite";
    int players = 200;
    int plays = 5;
    int threads = 8;
    int rounds = 3;
    // Plays dealt offline: replayed without a ticket, to tell the replay's cost from the ticket's.
    bool offline = false;
};

// One play's submission: the event body and the score it ranks.
struct Submission {
    std::string token;
    std::string body;
};

class Database {
public:
    Database(const Settings& settings, const std::string& name) {
        if (settings.database == "sqlite") {
            url = "sqlite:" + (dir.Path() / (name + ".db")).string();
            return;
        }
        cluster = settings.database;
        Admin("DROP DATABASE IF EXISTS " + name);
        Admin("CREATE DATABASE " + name);
        this->name = name;
        const auto slash = cluster.rfind('/');
        url = cluster.substr(0, slash + 1) + name;
    }
    ~Database() {
        if (!name.empty()) {
            Admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        }
    }
    const std::string& Url() const { return url; }

private:
    void Admin(const std::string& sql) const {
        PGconn* c = PQconnectdb(cluster.c_str());
        PQclear(PQexec(c, sql.c_str()));
        PQfinish(c);
    }
    TempDir dir;
    std::string cluster;
    std::string name;
    std::string url;
};

// Gaps that play fewer sets first: each later play of a player is a new best.
const std::vector<std::int64_t> Gaps = {1500, 1200, 1000, 800, 650, 500, 400, 300, 250, 200};

std::vector<Account> RegisterPlayers(std::uint16_t port, int players) {
    std::vector<Account> accounts(static_cast<std::size_t>(players));
    std::vector<std::thread> threads;
    std::atomic<int> next{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            Client client(port);
            for (int i = next++; i < players; i = next++) {
                accounts[static_cast<std::size_t>(i)] =
                    MustRegister(client, "p" + std::to_string(i) + "@bench.example", "correct horse", "P");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return accounts;
}

// Round k holds every player's k-th play, so each submission of a round is a new best.
std::vector<std::vector<Submission>> Prepare(std::uint16_t port, const std::vector<Account>& accounts,
                                             int plays, bool verified, bool offline) {
    std::vector<std::vector<Submission>> rounds(static_cast<std::size_t>(plays));
    Client client(port);
    for (const auto& account : accounts) {
        for (int k = 0; k < plays; ++k) {
            json attributes;
            if (verified && offline) {
                auto record =
                    zeroin::testing::PlayWell("Classic", static_cast<std::uint32_t>(k + 1),
                                              Gaps[static_cast<std::size_t>(k) % Gaps.size()], 1000);
                record.offline = true;
                attributes = {{"SCORE", record.score}, {"PLAY", zeroin::protocol::PlayRecordToJson(record)}};
            } else if (verified) {
                const auto ticket = client.Post("/v1/play/start", json{{"mode", "Classic"}}, account.token);
                auto record =
                    zeroin::testing::PlayWell("Classic", ticket.json.at("seed").get<std::uint32_t>(),
                                              Gaps[static_cast<std::size_t>(k) % Gaps.size()], 1000);
                record.ticket = ticket.json.at("ticket").get<std::string>();
                attributes = {{"SCORE", record.score}, {"PLAY", zeroin::protocol::PlayRecordToJson(record)}};
            } else {
                // The same scores as the plays reach: a Classic play at this gap on any seed.
                attributes = {
                    {"SCORE", zeroin::testing::PlayWell("Classic", 1,
                                                        Gaps[static_cast<std::size_t>(k) % Gaps.size()], 1000)
                                  .score}};
            }
            rounds[static_cast<std::size_t>(k)].push_back(
                {account.token,
                 json{{"eventKey", "SUBMITSCORELEADERBOARD_CLASSIC"}, {"attributes", attributes}}.dump()});
        }
    }
    return rounds;
}

// Submissions per second over every round, each round spread over the threads.
double Submit(std::uint16_t port, const std::vector<std::vector<Submission>>& rounds, int threadCount) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int t = 0; t < threadCount; ++t) {
        clients.push_back(std::make_unique<Client>(port));
    }
    std::atomic<int> failures{0};
    std::size_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& round : rounds) {
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&, t] {
                for (auto i = next++; i < round.size(); i = next++) {
                    const auto reply = clients[static_cast<std::size_t>(t)]->Post("/v1/event", round[i].body,
                                                                                  round[i].token);
                    if (reply.status != 200 || reply.json["scriptData"]["newBest"] != true) {
                        ++failures;
                    }
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        total += round.size();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (failures > 0) {
        std::cerr << failures << " submissions were not new bests\n";
    }
    return static_cast<double>(total) / elapsed.count();
}

double OneRun(const Settings& settings, bool verified, int run) {
    Database database(settings,
                      std::string("zeroin_bench_") + (verified ? "verified" : "bare") + std::to_string(run));
    ServerProcess server(database.Url(), {"--unverified-scores", verified ? "refuse" : "accept", "--quiet"});
    const auto accounts = RegisterPlayers(server.Port(), settings.players);
    const auto rounds = Prepare(server.Port(), accounts, settings.plays, verified, settings.offline);
    return Submit(server.Port(), rounds, settings.threads);
}

Settings Parse(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--database") {
            settings.database = value;
        } else if (flag == "--players") {
            settings.players = std::stoi(value);
        } else if (flag == "--plays") {
            settings.plays = std::min(std::stoi(value), static_cast<int>(Gaps.size()));
        } else if (flag == "--threads") {
            settings.threads = std::stoi(value);
        } else if (flag == "--offline") {
            settings.offline = value == "1";
        } else if (flag == "--rounds") {
            settings.rounds = std::stoi(value);
        }
    }
    return settings;
}

} // namespace

int main(int argc, char** argv) {
    const auto settings = Parse(argc, argv);
    double bestBare = 0;
    double bestVerified = 0;
    for (int run = 0; run < settings.rounds; ++run) {
        // Alternating, so that a slower stretch of a shared machine hits both.
        const auto bare = OneRun(settings, false, run);
        const auto verified = OneRun(settings, true, run);
        std::printf("round %d: bare scores %.0f/s, verified plays %.0f/s (%.1f %% slower)\n", run + 1, bare,
                    verified, 100.0 * (1.0 - verified / bare));
        bestBare = std::max(bestBare, bare);
        bestVerified = std::max(bestVerified, verified);
    }
    std::printf(
        "best of %d: bare scores %.0f/s, verified plays %.0f/s: the replay and its ticket cost %.1f %%\n",
        settings.rounds, bestBare, bestVerified, 100.0 * (1.0 - bestVerified / bestBare));
    return 0;
}
