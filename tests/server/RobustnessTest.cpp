/*
 * Puts servers under strain: writes racing an account's deletion, thirty sign-ins at once, two
 * processes on one database, and a database dropped under a running server. Each thread talks
 * through a Client of its own, because a Client holds a single connection and does no locking. The
 * threads' results go into separate slots and are judged after the join. The first two tests run
 * on the storage kind the fixture is given; the last two create PostgreSQL databases themselves.
 */
#include "ServerFixture.hpp"

#include <atomic>
#include <thread>

namespace zeroin::server::testing {
namespace {

using json = nlohmann::json;

// Saves and scores racing the account's deletion answer as done or as signed out, never as a fault.
TEST_P(ServerTest, WritesRacingTheAccountsDeletionAnswerSignedOut) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com");
    std::atomic<bool> deleted{false};
    std::atomic<int> written{0};
    // One vector for each writer, so they append without a lock; they are read after the join.
    std::vector<std::vector<int>> statuses(4);
    std::vector<std::thread> writers;
    writers.reserve(statuses.size());
    for (std::size_t t = 0; t < statuses.size(); ++t) {
        writers.emplace_back([&, t] {
            Client own(server->Port());
            for (int i = 0; i < 400; ++i) {
                const auto reply = t % 2 == 0 ? Event(own, ann.token, "SAVEJSONDATA_PLAYER",
                                                      {{"KEY", "GameData"}, {"DATA", {{"i", i}}}})
                                              : Event(own, ann.token, ClassicEvent, {{"SCORE", i}});
                statuses[t].push_back(reply.status);
                ++written;
                // A 401 may arrive before the flag is set, as the deletion can take effect before
                // its reply is read; the writer then goes on.
                if (reply.status == 401 && deleted) {
                    return;
                }
            }
        });
    }
    // Twenty answers among the four writers show that they are under way before the deletion is
    // sent.
    while (written < 20) {
        std::this_thread::yield();
    }
    ASSERT_EQ(c.Post("/v1/account/delete", std::string(), ann.token).status, 200);
    deleted = true;
    for (auto& writer : writers) {
        writer.join();
    }
    for (const auto& perWriter : statuses) {
        for (const int status : perWriter) {
            EXPECT_TRUE(status == 200 || status == 401) << status << "\n" << server->LogText();
        }
        EXPECT_EQ(perWriter.back(), 401);
    }
    // Scores accepted before the deletion must be gone too, not just those sent after it.
    EXPECT_EQ(Top(c, Classic, 10).json["data"].size(), 0u);
}

// Guesses sent all at once run at most as many password checks as the lockout allows: only the first
// limit-1 can answer UNRECOGNISED, the rest are LOCKED, and then so is the right password.
TEST_P(ServerTest, ConcurrentGuessesRunNoMoreChecksThanTheLimit) {
    auto& c = Start({"--lockout-failures", "5", "--worker-threads", "8"});
    MustRegister(c, "ann@example.com", "correct horse");
    constexpr int guessers = 30;
    std::vector<std::string> codes(guessers);
    std::vector<std::thread> threads;
    threads.reserve(guessers);
    for (int i = 0; i < guessers; ++i) {
        threads.emplace_back([&, i] {
            Client own(server->Port());
            codes[static_cast<std::size_t>(i)] =
                SignIn(own, "ann@example.com", "guess " + std::to_string(i)).ErrorCode();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    int unrecognised = 0;
    for (const auto& code : codes) {
        EXPECT_TRUE(code == "UNRECOGNISED" || code == "LOCKED") << code;
        unrecognised += code == "UNRECOGNISED";
    }
    // With a limit of 5 the fifth failure is answered LOCKED, which leaves 4.
    EXPECT_LE(unrecognised, 4);
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").ErrorCode(), "LOCKED");
}

// Two processes on one database count the same failures.
TEST(SharedPostgres, LockoutCountsFailuresOnEveryServer) {
    // Declared before the servers and so destroyed after them: both processes have ended when the
    // database is dropped.
    TestDatabase database(TestDatabase::Kind::Postgres);
    ServerProcess first(database.Url(), {"--lockout-failures", "5"});
    ServerProcess second(database.Url(), {"--lockout-failures", "5"});
    Client a(first.Port());
    Client b(second.Port());
    MustRegister(a, "ann@example.com", "correct horse");
    std::vector<std::string> codes;
    codes.reserve(6);
    // Even tries go to one server and odd ones to the other, three each, so neither would reach 5
    // on its own count.
    for (int i = 0; i < 6; ++i) {
        codes.push_back(SignIn(i % 2 == 0 ? a : b, "ann@example.com", "wrong horse").ErrorCode());
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"UNRECOGNISED", "UNRECOGNISED", "UNRECOGNISED", "UNRECOGNISED",
                                               "LOCKED", "LOCKED"}));
    EXPECT_EQ(SignIn(a, "ann@example.com", "correct horse").ErrorCode(), "LOCKED");
    EXPECT_EQ(SignIn(b, "ann@example.com", "correct horse").ErrorCode(), "LOCKED");
}

// Readiness follows the database; liveness does not.
TEST(Readiness, ReadyAnswers503WhileTheDatabaseIsGone) {
    TestDatabase database(TestDatabase::Kind::Postgres);
    ServerProcess server(database.Url());
    Client c(server.Port());
    const auto ready = c.Get("/ready");
    EXPECT_EQ(ready.status, 200) << ready.body;
    EXPECT_EQ(ready.json["status"], "ok");
    // The drop is forced, so connections the server still holds do not prevent it.
    database.Drop();
    const auto gone = c.Get("/ready");
    EXPECT_EQ(gone.status, 503) << gone.body;
    EXPECT_EQ(gone.ErrorCode(), "NOT_READY");
    EXPECT_EQ(c.Get("/health").status, 200);
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").status, 500);
    EXPECT_EQ(server.Stop(), 0) << server.LogText();
}

} // namespace
} // namespace zeroin::server::testing
