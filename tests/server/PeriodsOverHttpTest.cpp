// Periods seen from outside: real servers whose clock a test moves past midnight and into a new week.
#include "ServerFixture.hpp"
#include "server/Clock.hpp"
#include "server/Periods.hpp"
#include "server/RedisClient.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace zeroin::server::testing {
namespace {

using std::chrono::hours;

std::int64_t At(std::chrono::sys_days day, hours hour) {
    return std::chrono::duration_cast<std::chrono::microseconds>((day + hour).time_since_epoch()).count();
}

// Moves a server's clock: ZEROIN_TEST_CLOCK_FILE holds the seconds added to the system clock.
class MovedClock {
public:
    MovedClock() { Set(0); }
    // The server's clock at `at` (microseconds since the epoch), give or take the test's own running.
    void MoveTo(std::int64_t at) { Set((at - NowMicros()) / 1000000); }
    void Set(std::int64_t seconds) {
        offset = seconds;
        const auto temp = path.string() + ".new";
        std::ofstream(temp) << seconds << "\n";
        std::filesystem::rename(temp, path);
    }
    std::string Path() const { return path.string(); }
    std::int64_t Offset() const { return offset * 1000000; }

private:
    TempDir dir;
    std::filesystem::path path = dir.Path() / "clock";
    std::int64_t offset = 0;
};

Reply PeriodTop(Client& c, const std::string& code, const nlohmann::json& period) {
    nlohmann::json body = {{"leaderboardShortCode", code}, {"entryCount", 10}};
    if (!period.is_null()) {
        body["period"] = period;
    }
    return c.Post("/v1/leaderboard/top", body);
}

std::vector<std::string> Names(const Reply& reply) {
    std::vector<std::string> names;
    for (const auto& row : reply.json["data"]) {
        names.push_back(row["userName"].get<std::string>());
    }
    return names;
}

// The period's top names once they are as expected (a new period's board is made by the refresher or
// by the first query that needs it), or as they were when the time was up.
std::vector<std::string> NamesEventually(Client& c, const char* period,
                                         const std::vector<std::string>& expected) {
    return Names(Eventually([&] { return PeriodTop(c, Classic, period); },
                            [&](const Reply& r) { return r.status == 200 && Names(r) == expected; },
                            CrossProcessSeconds));
}

// One server, its clock moved from a Wednesday to the Thursday and to the next Monday: each new day and
// week starts empty while all time keeps every score, with no restart.
TEST_P(ServerTest, PeriodsRollOverAtMidnightWithoutARestart) {
    MovedClock clock;
    // The Wednesday after next, at noon: whatever day the tests run, a whole week lies ahead.
    const auto wednesday = *PeriodEnd(Period::Week, NowMicros()) + At(std::chrono::sys_days{}, hours{60});
    clock.MoveTo(wednesday);
    setenv("ZEROIN_TEST_CLOCK_FILE", clock.Path().c_str(), 1);
    auto& c = Start();
    unsetenv("ZEROIN_TEST_CLOCK_FILE");
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(c, "bob@example.com", "correct horse", "Bob");
    const auto cid = MustRegister(c, "cid@example.com", "correct horse", "Cid");
    ASSERT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", 50}}).json["scriptData"]["newBest"], true);
    ASSERT_EQ(Event(c, bob.token, ClassicEvent, {{"SCORE", 40}}).json["scriptData"]["newBest"], true);
    const std::vector<std::string> annBob = {"Ann", "Bob"};
    for (const char* period : {"all", "week", "day"}) {
        const auto top = PeriodTop(c, Classic, period);
        EXPECT_EQ(top.json["period"], period) << top.body;
        EXPECT_EQ(Names(top), annBob) << period;
    }
    EXPECT_EQ(PeriodTop(c, Classic, nullptr).json["period"], "all");

    clock.MoveTo(wednesday + At(std::chrono::sys_days{}, hours{24}));
    EXPECT_EQ(NamesEventually(c, "day", {}), std::vector<std::string>{});
    EXPECT_EQ(Names(PeriodTop(c, Classic, "week")), annBob);
    // Thursday: Cid's 30 leads the day; Bob's lower 20 is no new best, but his day's first.
    EXPECT_EQ(Event(c, cid.token, ClassicEvent, {{"SCORE", 30}}).json["scriptData"]["newBest"], true);
    EXPECT_EQ(Event(c, bob.token, ClassicEvent, {{"SCORE", 20}}).json["scriptData"]["newBest"], false);
    EXPECT_EQ(Names(PeriodTop(c, Classic, "day")), (std::vector<std::string>{"Cid", "Bob"}));
    EXPECT_EQ(Names(PeriodTop(c, Classic, "week")), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    const auto entries = c.Post("/v1/leaderboard/player",
                                nlohmann::json{{"leaderboards", {Classic}}, {"period", "day"}}, bob.token);
    ASSERT_EQ(entries.status, 200) << entries.body;
    EXPECT_EQ(entries.json["period"], "day");
    EXPECT_EQ(entries.json["data"][Classic]["rank"], 2);
    EXPECT_EQ(entries.json["data"][Classic]["SCORE"], 20);
    EXPECT_EQ(PlayerEntries(c, bob.token, {Classic}).json["data"][Classic]["SCORE"], 40);

    clock.MoveTo(wednesday + At(std::chrono::sys_days{}, hours{5 * 24 - 12}));
    EXPECT_EQ(NamesEventually(c, "week", {}), std::vector<std::string>{});
    EXPECT_TRUE(Names(PeriodTop(c, Classic, "day")).empty());
    EXPECT_EQ(Names(PeriodTop(c, Classic, "all")), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    EXPECT_EQ(Event(c, cid.token, ClassicEvent, {{"SCORE", 1}}).status, 200);
    EXPECT_EQ(Names(PeriodTop(c, Classic, "week")), std::vector<std::string>{"Cid"});

    if (database->UsesRedis()) {
        // A period's keys expire after it; all time's never.
        RedisClient redis(TestDatabase::RedisAddress());
        const auto prefix = database->RedisKeyPrefix();
        const auto day = StoredBoardName(CurrentPeriod(Classic, Period::Day, NowMicros() + clock.Offset()));
        // Set within a catch-up's round (a second) of the key's making.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(CrossProcessSeconds);
        auto ttl = redis.Command({"TTL", prefix + "{" + day + "}"}).integer;
        while (ttl < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ttl = redis.Command({"TTL", prefix + "{" + day + "}"}).integer;
        }
        // Two days after the day ends, at most three from now by the server's clock (Redis counts from
        // its own, which the test did not move).
        const auto moved = clock.Offset() / 1000000;
        EXPECT_GT(ttl, moved + 2 * 86400);
        EXPECT_LE(ttl, moved + 3 * 86400 + 60);
        EXPECT_EQ(redis.Command({"TTL", prefix + "{" + std::string(Classic) + "}"}).integer, -1);
    }
}

TEST_P(ServerTest, APeriodTheBoardDoesNotHaveIsABadField) {
    auto& c = Start({"--leaderboard", "LEADERBOARD_CLASSIC=SUBMITSCORELEADERBOARD_CLASSIC", "--leaderboard",
                     "LEADERBOARD_DAILY=SUBMITSCORELEADERBOARD_DAILY"});
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    ASSERT_EQ(Event(c, ann.token, "SUBMITSCORELEADERBOARD_DAILY", {{"SCORE", 5}}).status, 200);
    for (const nlohmann::json& bad : {nlohmann::json("month"), nlohmann::json(1), nlohmann::json("Day")}) {
        const auto reply = PeriodTop(c, Classic, bad);
        EXPECT_EQ(reply.ErrorCode(), "BAD_FIELD") << bad;
        EXPECT_EQ(reply.json["error"]["field"], "period");
    }
    EXPECT_EQ(PeriodTop(c, "LEADERBOARD_DAILY", "all").ErrorCode(), "BAD_FIELD");
    EXPECT_EQ(PeriodTop(c, "LEADERBOARD_DAILY", "week").ErrorCode(), "BAD_FIELD");
    const auto daily = PeriodTop(c, "LEADERBOARD_DAILY", nullptr);
    EXPECT_EQ(daily.json["period"], "day");
    EXPECT_EQ(Names(daily), std::vector<std::string>{"Ann"});
    // Without a period each board answers from its own default.
    const auto both = PlayerEntries(c, ann.token, {Classic, "LEADERBOARD_DAILY"});
    ASSERT_EQ(both.status, 200) << both.body;
    EXPECT_EQ(both.json["data"]["LEADERBOARD_DAILY"]["period"], "day");
    EXPECT_FALSE(both.json["data"].contains(Classic));
    EXPECT_EQ(c.Post("/v1/leaderboard/player",
                     nlohmann::json{{"leaderboards", {Classic, "LEADERBOARD_DAILY"}}, {"period", "all"}},
                     ann.token)
                  .ErrorCode(),
              "BAD_FIELD");
}

// Two processes on one PostgreSQL, with their boards in memory or in one Redis: each one's week and day
// follow the other's scores as all time does, and both roll over to the next day on their own.
class TwoServers : public ::testing::TestWithParam<TestDatabase::Kind> {};

TEST_P(TwoServers, EachFollowsTheOthersScoresInEveryPeriod) {
    TestDatabase database(GetParam());
    MovedClock clock;
    const auto wednesday = *PeriodEnd(Period::Week, NowMicros()) + At(std::chrono::sys_days{}, hours{60});
    clock.MoveTo(wednesday);
    setenv("ZEROIN_TEST_CLOCK_FILE", clock.Path().c_str(), 1);
    ServerProcess first(database.Url());
    ServerProcess second(database.Url());
    unsetenv("ZEROIN_TEST_CLOCK_FILE");
    Client a(first.Port());
    Client b(second.Port());
    const auto ann = MustRegister(a, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(b, "bob@example.com", "correct horse", "Bob");
    ASSERT_EQ(Event(a, ann.token, ClassicEvent, {{"SCORE", 50}}).status, 200);
    ASSERT_EQ(Event(b, bob.token, ClassicEvent, {{"SCORE", 60}}).status, 200);
    const std::vector<std::string> bobAnn = {"Bob", "Ann"};
    for (Client* client : {&a, &b}) {
        for (const char* period : {"all", "week", "day"}) {
            EXPECT_EQ(NamesEventually(*client, period, bobAnn), bobAnn) << period;
        }
    }
    clock.MoveTo(wednesday + At(std::chrono::sys_days{}, hours{24}));
    ASSERT_EQ(NamesEventually(b, "day", {}), std::vector<std::string>{});
    ASSERT_EQ(Event(a, ann.token, ClassicEvent, {{"SCORE", 5}}).status, 200);
    for (Client* client : {&a, &b}) {
        EXPECT_EQ(NamesEventually(*client, "day", {"Ann"}), std::vector<std::string>{"Ann"});
        EXPECT_EQ(Names(PeriodTop(*client, Classic, "week")), bobAnn);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, TwoServers,
                         ::testing::Values(TestDatabase::Kind::Postgres, TestDatabase::Kind::PostgresRedis),
                         [](const auto& info) { return KindText(info.param); });

} // namespace
} // namespace zeroin::server::testing
