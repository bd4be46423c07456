#include "ServerFixture.hpp"

#include <chrono>
#include <thread>

namespace zeroin::server::testing {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

TEST_P(ServerTest, RegistrationSignsInAndSignInReturnsTheStoredName) {
    auto& c = Start();
    const auto account = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    EXPECT_FALSE(account.playerId.empty());
    EXPECT_EQ(account.displayName, "Ann");
    EXPECT_EQ(account.token.size(), 43u);

    const auto again = SignIn(c, "Ann@Example.com", "correct horse");
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json["playerId"], account.playerId);
    EXPECT_EQ(again.json["displayName"], "Ann");
    EXPECT_NE(again.json["authToken"], account.token);
}

TEST_P(ServerTest, WrongPasswordAndUnknownAddressAnswerAlike) {
    auto& c = Start();
    MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto wrong = SignIn(c, "ann@example.com", "wrong horse");
    const auto unknown = SignIn(c, "nobody@example.com", "correct horse");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.json["error"]["DETAILS"], "UNRECOGNISED");
    EXPECT_EQ(wrong.body, unknown.body);
    EXPECT_EQ(wrong.status, unknown.status);
}

TEST_P(ServerTest, TakenAddressIsRefusedAndTheAccountIsUnchanged) {
    auto& c = Start();
    MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto second = Register(c, "ANN@example.com", "other password", "Impostor");
    EXPECT_EQ(second.status, 409);
    EXPECT_EQ(second.json["error"]["USERNAME"], "TAKEN");
    EXPECT_EQ(SignIn(c, "ann@example.com", "other password").status, 401);
    const auto original = SignIn(c, "ann@example.com", "correct horse");
    ASSERT_EQ(original.status, 200);
    EXPECT_EQ(original.json["displayName"], "Ann");
}

TEST_P(ServerTest, RacingRegistrationsOfOneAddressGiveOneAccount) {
    Start();
    constexpr int racers = 8;
    std::vector<int> statuses(racers);
    std::vector<std::string> codes(racers);
    std::vector<std::thread> threads;
    threads.reserve(racers);
    for (int i = 0; i < racers; ++i) {
        threads.emplace_back([&, i] {
            Client own(server->Port());
            const auto reply = Register(own, "race@example.com", "password " + std::to_string(i), "Racer");
            statuses[static_cast<std::size_t>(i)] = reply.status;
            codes[static_cast<std::size_t>(i)] = reply.ErrorCode();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    int won = 0;
    for (int i = 0; i < racers; ++i) {
        if (statuses[static_cast<std::size_t>(i)] == 200) {
            ++won;
        } else {
            EXPECT_EQ(statuses[static_cast<std::size_t>(i)], 409);
            EXPECT_EQ(codes[static_cast<std::size_t>(i)], "TAKEN");
        }
    }
    EXPECT_EQ(won, 1);
}

struct RegistrationCase {
    const char* email;
    const char* password;
    const char* displayName;
    int status;
    const char* code;
};

TEST_P(ServerTest, RegistrationRefusesBadFieldsAndCreatesNothing) {
    auto& c = Start();
    const RegistrationCase cases[] = {
        {"new@example.com", "", "New", 400, "PASSWORD_TOO_SHORT"},
        {"new@example.com", "1234567", "New", 400, "PASSWORD_TOO_SHORT"},
        // Seven characters in fourteen bytes: the rule counts characters.
        {"new@example.com", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "New", 400,
         "PASSWORD_TOO_SHORT"},
        {"new@example.com", "12345678", "", 400, "INVALID_DISPLAY_NAME"},
        {"new@example.com", "12345678", "a name far longer than thirty-two characters", 400,
         "INVALID_DISPLAY_NAME"},
        {"not-an-address", "12345678", "New", 400, "INVALID_EMAIL"},
        {"a@b.com", "12345678", "New", 400, "INVALID_EMAIL"},
    };
    for (const auto& bad : cases) {
        const auto reply = Register(c, bad.email, bad.password, bad.displayName);
        EXPECT_EQ(reply.status, bad.status) << bad.password << " " << bad.displayName << ": " << reply.body;
        EXPECT_EQ(reply.ErrorCode(), bad.code) << reply.body;
        EXPECT_TRUE(reply.json.contains("playerId"));
    }
    EXPECT_EQ(SignIn(c, "new@example.com", "12345678").json["error"]["DETAILS"], "UNRECOGNISED");
    // Eight characters is enough.
    EXPECT_EQ(Register(c, "new@example.com", "12345678", "New").status, 200);
}

TEST_P(ServerTest, RepeatedFailuresLockAndAnExpiredLockDoesNotRelockOnOneMistake) {
    auto& c = Start({"--lockout-failures", "3", "--lockout-window", "30", "--lockout-duration", "1.5"});
    MustRegister(c, "ann@example.com", "correct horse", "Ann");
    EXPECT_EQ(SignIn(c, "ann@example.com", "wrong 1").json["error"]["DETAILS"], "UNRECOGNISED");
    EXPECT_EQ(SignIn(c, "ann@example.com", "wrong 2").json["error"]["DETAILS"], "UNRECOGNISED");
    const auto third = SignIn(c, "ann@example.com", "wrong 3");
    EXPECT_EQ(third.status, 423);
    EXPECT_EQ(third.json["error"]["DETAILS"], "LOCKED");
    // While locked even the right password is refused.
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").json["error"]["DETAILS"], "LOCKED");
    // Another address from the same client is not locked by this one.
    EXPECT_EQ(SignIn(c, "other@example.com", "whatever").json["error"]["DETAILS"], "UNRECOGNISED");

    std::this_thread::sleep_for(1700ms);
    EXPECT_EQ(SignIn(c, "ann@example.com", "wrong 4").json["error"]["DETAILS"], "UNRECOGNISED");
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").status, 200);
}

TEST_P(ServerTest, FailuresOutsideTheWindowDoNotCount) {
    auto& c = Start({"--lockout-failures", "3", "--lockout-window", "1", "--lockout-duration", "60"});
    MustRegister(c, "ann@example.com", "correct horse", "Ann");
    SignIn(c, "ann@example.com", "wrong 1");
    SignIn(c, "ann@example.com", "wrong 2");
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(SignIn(c, "ann@example.com", "wrong 3").json["error"]["DETAILS"], "UNRECOGNISED");
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").status, 200);
}

TEST_P(ServerTest, ManyAddressesFromOneClientLockThatClient) {
    auto& c =
        Start({"--lockout-failures", "100", "--lockout-client-failures", "4", "--lockout-window", "30"});
    MustRegister(c, "ann@example.com", "correct horse", "Ann");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SignIn(c, "guess" + std::to_string(i) + "@example.com", "x").json["error"]["DETAILS"],
                  "UNRECOGNISED");
    }
    EXPECT_EQ(SignIn(c, "guess9@example.com", "x").json["error"]["DETAILS"], "LOCKED");
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").json["error"]["DETAILS"], "LOCKED");
}

TEST_P(ServerTest, SignInRequestsAreRateLimitedPerClient) {
    // The harness passes a generous rate; a later flag replaces it. One token in 100 s: slow sign-ins
    // (Argon2id under the sanitizers on a loaded machine) must not let the bucket refill mid-test.
    auto& c = Start({"--auth-rate", "0.01", "--auth-burst", "3"});
    int limited = 0;
    std::string retryAfter;
    for (int i = 0; i < 5; ++i) {
        const auto reply = SignIn(c, "ann@example.com", "whatever");
        if (reply.status == 429) {
            ++limited;
            retryAfter = reply.retryAfter;
            EXPECT_EQ(reply.ErrorCode(), "RATE_LIMITED");
        }
    }
    EXPECT_EQ(limited, 2);
    EXPECT_EQ(retryAfter, "1");
}

TEST_P(ServerTest, TokensExpire) {
    auto& c = Start({"--session-ttl", "1"});
    const auto account = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    EXPECT_EQ(PlayerEntries(c, account.token, {Classic}).status, 200);
    std::this_thread::sleep_for(1300ms);
    const auto expired = PlayerEntries(c, account.token, {Classic});
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.ErrorCode(), "NOT_SIGNED_IN");
}

TEST_P(ServerTest, SignOutRevokesOnlyThatToken) {
    auto& c = Start();
    const auto first = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto second = SignIn(c, "ann@example.com", "correct horse").json["authToken"].get<std::string>();
    EXPECT_EQ(c.Post("/v1/signout", std::string(), first.token).status, 200);
    EXPECT_EQ(PlayerEntries(c, first.token, {Classic}).status, 401);
    EXPECT_EQ(PlayerEntries(c, second, {Classic}).status, 200);
    EXPECT_EQ(c.Post("/v1/signout", std::string()).status, 401);
}

TEST_P(ServerTest, RequestsWithoutAValidTokenAreRefused) {
    auto& c = Start();
    const std::string forged(43, 'A');
    for (const std::string& token : {std::string(), forged, std::string("short")}) {
        EXPECT_EQ(Event(c, token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}}).status, 401);
        EXPECT_EQ(PlayerEntries(c, token, {Classic}).status, 401);
        EXPECT_EQ(c.Post("/v1/account/delete", std::string(), token).status, 401);
    }
}

TEST_P(ServerTest, DeletingAnAccountRemovesEverythingStoredForIt) {
    auto& c = Start();
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(c, "bob@example.com", "correct horse", "Bob");
    ASSERT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", 90}}).status, 200);
    ASSERT_EQ(Event(c, bob.token, ClassicEvent, {{"SCORE", 10}}).status, 200);
    ASSERT_EQ(Event(c, ann.token, "SAVEJSONDATA_PLAYER",
                    {{"KEY", "GameData"}, {"DATA", {{"GameData", {{"a", 1}}}}}})
                  .status,
              200);
    const auto other = SignIn(c, "ann@example.com", "correct horse").json["authToken"].get<std::string>();

    ASSERT_EQ(c.Post("/v1/account/delete", std::string(), ann.token).status, 200);
    EXPECT_EQ(PlayerEntries(c, other, {Classic}).status, 401);
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").json["error"]["DETAILS"], "UNRECOGNISED");
    const auto top = Top(c, Classic, 20);
    ASSERT_EQ(top.json["data"].size(), 1u);
    EXPECT_EQ(top.json["data"][0]["userName"], "Bob");
    EXPECT_EQ(top.json["data"][0]["rank"], 1);

    const auto again = MustRegister(c, "ann@example.com", "new password", "Ann");
    EXPECT_NE(again.playerId, ann.playerId);
    EXPECT_EQ(Event(c, again.token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}}).json["scriptData"],
              json::object());
    EXPECT_TRUE(PlayerEntries(c, again.token, {Classic}).json["data"].empty());
}

TEST_P(ServerTest, HealthAndMetricsAnswer) {
    auto& c = Start();
    const auto health = c.Get("/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json["status"], "ok");
    SignIn(c, "ann@example.com", "whatever");
    const auto metrics = c.Get("/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_NE(metrics.body.find("zeroin_requests_total{route=\"/v1/authenticate\",status=\"401\"} 1"),
              std::string::npos)
        << metrics.body;
    EXPECT_NE(metrics.body.find("zeroin_request_duration_seconds_count{route=\"/v1/authenticate\"} 1"),
              std::string::npos);
    EXPECT_EQ(c.Get("/nowhere").status, 404);
    EXPECT_EQ(c.Get("/v1/authenticate").status, 405);
}

TEST_P(ServerTest, LogsCarryNoSecrets) {
    auto& c = Start();
    const auto account = MustRegister(c, "ann@example.com", "a secret phrase", "Ann");
    SignIn(c, "ann@example.com", "another secret");
    Event(c, account.token, "SAVEJSONDATA_PLAYER",
          {{"KEY", "GameData"}, {"DATA", {{"GameData", {{"x", "private"}}}}}});
    EXPECT_EQ(server->Stop(), 0);
    const auto log = server->LogText();
    EXPECT_NE(log.find("\"route\":\"/v1/register\""), std::string::npos) << log;
    for (const std::string& secret : {std::string("a secret phrase"), std::string("another secret"),
                                      account.token, std::string("private")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ServerTest,
                         ::testing::Values(TestDatabase::Kind::Sqlite, TestDatabase::Kind::Postgres,
                                           TestDatabase::Kind::PostgresRedis,
                                           TestDatabase::Kind::SqliteRedis),
                         KindName);

} // namespace
} // namespace zeroin::server::testing
