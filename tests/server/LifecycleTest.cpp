#include "ServerFixture.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace zeroin::server::testing {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// SIGTERM arriving while network threads accept and serve: the process must stop cleanly every time
// (under ThreadSanitizer this is where a stop racing the acceptor shows).
TEST(ServerLifecycle, RepeatedStartRequestStopCyclesExitCleanly) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    for (int cycle = 0; cycle < 8; ++cycle) {
        ServerProcess server(database.Url(), {"--io-threads", "4", "--quiet"});
        std::atomic<int> answered{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        clients.reserve(4);
        for (int i = 0; i < 4; ++i) {
            clients.emplace_back([&] {
                while (!stop) {
                    try {
                        Client own(server.Port());
                        if (own.Get("/health").status == 200) {
                            ++answered;
                        }
                    } catch (const std::exception&) {
                        // The server went away under this client: expected once it is told to stop.
                    }
                }
            });
        }
        while (answered < 20 + cycle * 5) {
            std::this_thread::sleep_for(1ms);
        }
        const int status = server.Stop();
        stop = true;
        for (auto& client : clients) {
            client.join();
        }
        ASSERT_EQ(status, 0) << "cycle " << cycle << ": " << server.LogText();
    }
}

// Scores and saves go through the group commit, many writers at once so that batches form; after a
// kill -9 in the middle, every write that was answered is in the database, and none that was answered
// as a new best is lost from the rebuilt board.
TEST_P(ServerTest, AnsweredBatchedWritesSurviveAKill) {
    Start({"--write-batch-delay-ms", "5", "--quiet"});
    constexpr int writers = 8;
    std::vector<Account> accounts;
    accounts.reserve(writers);
    for (int i = 0; i < writers; ++i) {
        accounts.push_back(MustRegister(*client, "writer" + std::to_string(i) + "@example.com"));
    }
    std::vector<int> savedUpTo(writers, 0);
    std::vector<int> scoredUpTo(writers, 0);
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    threads.reserve(writers);
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            Client own(server->Port());
            try {
                for (int n = 1;; ++n) {
                    const auto saved = Event(own, accounts[w].token, "SAVEJSONDATA_PLAYER",
                                             {{"KEY", "GameData"}, {"DATA", {{"n", n}}}});
                    if (saved.status != 200) {
                        return;
                    }
                    savedUpTo[w] = n;
                    const auto scored = Event(own, accounts[w].token, ClassicEvent, {{"SCORE", n}});
                    if (scored.status != 200 || scored.json["scriptData"]["newBest"] != true) {
                        return;
                    }
                    scoredUpTo[w] = n;
                    ++answered;
                }
            } catch (const std::exception&) {
                // The server was killed under this writer.
            }
        });
    }
    while (answered < writers * 20) {
        std::this_thread::sleep_for(1ms);
    }
    server->Signal(SIGKILL);
    EXPECT_EQ(server->Wait(), 128 + SIGKILL);
    for (auto& thread : threads) {
        thread.join();
    }

    auto& c = Start();
    for (int w = 0; w < writers; ++w) {
        ASSERT_GT(scoredUpTo[w], 0) << "writer " << w;
        const auto load = Event(c, accounts[w].token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}});
        ASSERT_EQ(load.status, 200) << load.body;
        EXPECT_GE(load.json["scriptData"]["GameData"]["n"].get<int>(), savedUpTo[w]) << "writer " << w;
        const auto entry = PlayerEntries(c, accounts[w].token, {Classic});
        EXPECT_GE(entry.json["data"][Classic]["SCORE"].get<int>(), scoredUpTo[w]) << "writer " << w;
    }
}

// Registrations running when SIGTERM arrives still get their reply; one that got none did not happen.
TEST_P(ServerTest, SigtermLetsRunningRequestsAnswer) {
    Start({"--worker-threads", "4", "--drain-seconds", "30"});
    constexpr int threads = 8;
    std::vector<std::vector<std::pair<std::string, int>>> outcomes(threads);
    std::atomic<int> started{0};
    std::atomic<bool> signalled{false};
    std::vector<std::thread> clients;
    clients.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        clients.emplace_back([&, t] {
            Client own(server->Port());
            for (int i = 0; i < 200; ++i) {
                const auto email = "p" + std::to_string(t) + "-" + std::to_string(i) + "@example.com";
                ++started;
                int status = 0;
                try {
                    status = Register(own, email, "correct horse", "P").status;
                } catch (const std::exception&) {
                    status = -1; // no reply
                }
                outcomes[static_cast<std::size_t>(t)].emplace_back(email, status);
                if (status == -1 && signalled) {
                    return;
                }
            }
        });
    }
    while (started < 3 * threads) {
        std::this_thread::sleep_for(1ms);
    }
    server->Signal(SIGTERM);
    signalled = true;
    const int status = server->Wait();
    for (auto& client : clients) {
        client.join();
    }
    ASSERT_EQ(status, 0) << server->LogText();

    auto& c = Start();
    int answered = 0;
    for (const auto& perThread : outcomes) {
        for (const auto& [email, replied] : perThread) {
            const auto signIn = SignIn(c, email, "correct horse");
            if (replied == 200) {
                ++answered;
                EXPECT_EQ(signIn.status, 200) << email;
            } else {
                EXPECT_EQ(replied, -1) << email;
                EXPECT_EQ(signIn.status, 401) << email << " was registered but its reply was lost";
            }
        }
    }
    EXPECT_GE(answered, threads);
}

// A burst of registrations far beyond what the drain deadline lets finish: the ones still waiting or
// running at the deadline must leave no account behind, or the game's retry would find its address
// TAKEN by an account whose token it never learned; and the process exits within the deadline + 1 s,
// and the password hashes its workers were in the middle of (each the time of one registration here:
// under a sanitizer on a loaded machine that is seconds).
TEST_P(ServerTest, RequestsCutOffByTheDrainDeadlineLeaveNoAccount) {
    constexpr int burst = 120;
    constexpr double drainSeconds = 1;
    auto& burstServer = Start(
        {"--worker-threads", "4", "--drain-seconds", "1", "--max-client-connections", "400", "--quiet"});
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(Register(burstServer, "timed@example.com", "correct horse", "T").status, 200);
    const double oneRegistration = SecondsSince(before);
    std::vector<int> replied(burst, 0);
    std::vector<std::thread> clients;
    clients.reserve(burst);
    for (int i = 0; i < burst; ++i) {
        clients.emplace_back([&, i] {
            Client own(server->Port());
            try {
                replied[static_cast<std::size_t>(i)] =
                    Register(own, "b" + std::to_string(i) + "@example.com", "correct horse", "B").status;
            } catch (const std::exception&) {
                replied[static_cast<std::size_t>(i)] = -1; // no reply
            }
        });
    }
    std::this_thread::sleep_for(150ms);
    const auto signalled = std::chrono::steady_clock::now();
    server->Signal(SIGTERM);
    const int status = server->Wait();
    const double exitSeconds = SecondsSince(signalled);
    for (auto& client : clients) {
        client.join();
    }
    ASSERT_EQ(status, 0) << server->LogText();
    EXPECT_LT(exitSeconds, drainSeconds + 1 + 2 * oneRegistration) << server->LogText();

    // Registering again is the game's retry: TAKEN exactly for the addresses whose first try was answered.
    auto& c = Start({"--worker-threads", "4", "--quiet"});
    int answered = 0;
    int cutOff = 0;
    for (int i = 0; i < burst; ++i) {
        const auto email = "b" + std::to_string(i) + "@example.com";
        const auto first = replied[static_cast<std::size_t>(i)];
        const auto again = Register(c, email, "correct horse", "B");
        if (first == 200) {
            ++answered;
            EXPECT_EQ(again.ErrorCode(), "TAKEN") << email;
        } else {
            ++cutOff;
            EXPECT_TRUE(first == -1 || first == 500) << email << " first got " << first;
            EXPECT_EQ(again.status, 200) << email << " exists, but its registration got " << first;
        }
    }
    // Both outcomes happened, or the burst did not reach the deadline and the test proved nothing.
    EXPECT_GT(answered, 0);
    EXPECT_GT(cutOff, 0);
}

// Past the drain deadline the server stops even with requests still running, and exits cleanly.
TEST(ServerLifecycle, ADrainDeadlineOfZeroStopsAtOnceAndCleanly) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url(), {"--drain-seconds", "0", "--worker-threads", "2"});
    std::atomic<int> started{0};
    std::vector<std::thread> clients;
    clients.reserve(6);
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            Client own(server.Port());
            try {
                for (int i = 0; i < 100; ++i) {
                    ++started;
                    Register(own, "d" + std::to_string(t) + "-" + std::to_string(i) + "@example.com",
                             "correct horse", "D");
                }
            } catch (const std::exception&) {
                // cut off by the stop
            }
        });
    }
    while (started < 12) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(server.Stop(), 0) << server.LogText();
    for (auto& client : clients) {
        client.join();
    }
}

// An idle kept connection neither holds the stop until the drain deadline nor loses a reply.
TEST(ServerLifecycle, IdleConnectionsDoNotHoldTheStop) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url(), {"--drain-seconds", "60"});
    Client kept(server.Port());
    ASSERT_EQ(kept.Get("/health").status, 200);
    RawConnection silent(server.Port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_LT(SecondsSince(start), 30.0);
}

TEST(ServerLifecycle, SighupIsLoggedAndTheServerCarriesOn) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url());
    server.Signal(SIGHUP);
    Client c(server.Port());
    for (int i = 0; i < 500 && server.LogText().find("sighup") == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_NE(server.LogText().find("sighup"), std::string::npos);
    EXPECT_EQ(c.Get("/health").status, 200);
    EXPECT_EQ(server.Stop(), 0);
}

// A silent connection and a half-sent request are dropped after the read deadline, well before the
// keep-alive time; a kept connection may idle longer than the read deadline between requests.
TEST(ServerLimits, SlowRequestsAreDroppedAfterTheReadDeadline) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url(), {"--read-timeout", "0.5", "--idle-timeout", "300"});
    RawConnection silent(server.Port());
    RawConnection halfSent(server.Port());
    halfSent.Send("POST /v1/authenticate HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"userName\"");
    bool closed = false;
    silent.ReadUntilClosed(10, &closed);
    EXPECT_TRUE(closed);
    halfSent.ReadUntilClosed(10, &closed);
    EXPECT_TRUE(closed);

    RawConnection kept(server.Port());
    const std::string health = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    kept.Send(health);
    std::this_thread::sleep_for(1500ms);
    kept.Send(health + "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const auto replies = kept.ReadUntilClosed(10, &closed);
    EXPECT_TRUE(closed);
    std::size_t count = 0;
    for (auto at = replies.find("HTTP/1.1 200"); at != std::string::npos;
         at = replies.find("HTTP/1.1 200", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 3u) << replies;
}

// One client address cannot hold more than its share of connections; others are still served.
TEST(ServerLimits, ConnectionsPerClientAddressAreCapped) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url(), {"--max-client-connections", "3"});
    std::vector<std::unique_ptr<RawConnection>> held;
    held.reserve(3);
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.Port(), "127.0.0.2"));
    }
    // The held ones are admitted once the server has read from them.
    for (auto& connection : held) {
        connection->Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    for (auto& connection : held) {
        const auto reply = connection->ReadUntilClosed(0.5);
        EXPECT_NE(reply.find("200"), std::string::npos);
    }
    RawConnection extra(server.Port(), "127.0.0.2");
    extra.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    bool closed = false;
    EXPECT_EQ(extra.ReadUntilClosed(10, &closed), "");
    EXPECT_TRUE(closed);
    Client other(server.Port());
    EXPECT_EQ(other.Get("/health").status, 200);
    held.pop_back();
    std::this_thread::sleep_for(200ms);
    RawConnection again(server.Port(), "127.0.0.2");
    again.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(again.ReadUntilClosed(10).find("200"), std::string::npos);
}

// Out of descriptors, the server pauses accepting (logging that rarely) instead of spinning, and a new
// client is served once the idle connections reach their read deadline.
TEST(ServerLimits, RunningOutOfDescriptorsPausesAcceptingAndRecovers) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer runtime itself needs free descriptors (UBSan's type check opens a pipe), so in that
    // build the server would be stopped by its own checker, not by the fault under test.
    GTEST_SKIP() << "needs a build without AddressSanitizer/UndefinedBehaviorSanitizer";
#endif
    TestDatabase database(TestDatabase::Kind::Sqlite);
    // The threads as many as on a small machine: each network thread holds descriptors of its own, and on
    // a machine of many cores the default count would take most of the 64 before a client comes.
    ServerProcess server(database.Url(),
                         {"--max-client-connections", "1000", "--read-timeout", "1", "--io-threads", "2",
                          "--worker-threads", "4"},
                         64);
    std::vector<std::unique_ptr<RawConnection>> idle;
    idle.reserve(100);
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server.Port(), "127.0.0.2"));
    }
    const auto start = std::chrono::steady_clock::now();
    Client c(server.Port());
    EXPECT_EQ(c.Get("/health").status, 200);
    EXPECT_LT(SecondsSince(start), 10.0);
    const auto log = server.LogText();
    std::size_t acceptErrors = 0;
    for (auto at = log.find("\"accept\""); at != std::string::npos; at = log.find("\"accept\"", at + 1)) {
        ++acceptErrors;
    }
    EXPECT_GE(acceptErrors, 1u) << log;
    EXPECT_LE(acceptErrors, 2u) << log;
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
} // namespace zeroin::server::testing
