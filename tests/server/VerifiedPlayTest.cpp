#include "ServerFixture.hpp"
#include "protocol/PlayRecordJson.hpp"
#include "tests/rules/RecordedPlays.hpp"

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace zeroin::server::testing {
namespace {

using json = nlohmann::json;

constexpr const char* Daily = "LEADERBOARD_DAILY";
constexpr const char* DailyEvent = "SUBMITSCORELEADERBOARD_DAILY";

// The server as it runs by default: a score ranks only with its play.
class VerifiedPlays : public ServerTest {
protected:
    Client& StartVerifying(std::vector<std::string> extra = {}) {
        extra.insert(extra.end(), {"--unverified-scores", "refuse"});
        return Start(std::move(extra));
    }
};

struct Ticket {
    std::uint32_t seed = 0;
    std::string text;
    json reply;
};

Ticket StartPlay(Client& c, const std::string& token, const std::string& mode) {
    const auto reply = c.Post("/v1/play/start", json{{"mode", mode}}, token);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return {reply.json.value("seed", 0U), reply.json.value("ticket", ""), reply.json};
}

// A player who always solves, on the ticket's seed; a longer gap plays fewer sets.
rules::PlayRecord PlayOn(const Ticket& ticket, const std::string& mode, std::int64_t gapMs = 300) {
    auto record = zeroin::testing::PlayWell(mode, ticket.seed, gapMs, 1000);
    record.ticket = ticket.text;
    return record;
}

Reply Submit(Client& c, const std::string& token, const std::string& event, const rules::PlayRecord& record) {
    return Event(c, token, event, {{"SCORE", record.score}, {"PLAY", protocol::PlayRecordToJson(record)}});
}

Reply Watch(Client& c, const std::string& board, const std::string& userId, const std::string& period) {
    return c.Post("/v1/leaderboard/play",
                  json{{"leaderboardShortCode", board}, {"userId", userId}, {"period", period}});
}

TEST_P(VerifiedPlays, AnHonestPlayIsReplayedAndRanksOnce) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto ticket = StartPlay(c, ann.token, "Classic");
    EXPECT_EQ(ticket.text.size(), 43U);
    EXPECT_FALSE(ticket.reply.contains("daily"));
    const auto record = PlayOn(ticket, "Classic");
    ASSERT_GT(record.score, 0);

    const auto reply = Submit(c, ann.token, ClassicEvent, record);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json["scriptData"]["newBest"], true);
    EXPECT_EQ(reply.json["scriptData"]["verifiedScore"], record.score);
    EXPECT_EQ(Top(c, Classic, 5).json["data"][0]["SCORE"], record.score);

    // Tickets are kept in the database: another process knows this one is spent.
    ServerProcess other(database->Url(), {"--unverified-scores", "refuse"});
    Client otherClient(other.Port());
    const auto again = Submit(otherClient, ann.token, ClassicEvent, record);
    EXPECT_EQ(again.ErrorCode(), "TICKET_USED") << again.body;

    // Anyone may watch the kept best, in each period it counts in.
    for (const char* period : {"all", "week", "day"}) {
        const auto watched = Watch(c, Classic, ann.playerId, period);
        ASSERT_EQ(watched.status, 200) << watched.body;
        EXPECT_EQ(watched.json["userName"], "Ann");
        EXPECT_EQ(watched.json["SCORE"], record.score);
        EXPECT_EQ(watched.json["period"], period);
        EXPECT_EQ(watched.json["play"], protocol::PlayRecordToJson(record));
    }
    EXPECT_EQ(Watch(c, Survival, ann.playerId, "all").ErrorCode(), "NOT_FOUND");
    EXPECT_EQ(Watch(c, "LEADERBOARD_NONE", ann.playerId, "all").ErrorCode(), "UNKNOWN_LEADERBOARD");
    EXPECT_EQ(Watch(c, Classic, "Ann", "all").ErrorCode(), "BAD_FIELD");
    EXPECT_EQ(Watch(c, Daily, ann.playerId, "all").ErrorCode(), "BAD_FIELD");
}

// Plays the game itself made: `zeroin-sim --plays 1 --seed 7 --record FILE` (the game's modes and records,
// without its screens), dealt offline. Made again after a change of the rules, as verify-board would find.
TEST_P(VerifiedPlays, PlaysRecordedByTheGameReplayAndRank) {
    auto& c = StartVerifying();
    std::ifstream lines(ZEROIN_SIMULATOR_PLAYS);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        const auto record = json::parse(line);
        const bool classic = record["mode"] == "Classic";
        const auto player =
            MustRegister(c, "sim" + std::to_string(++n) + "@example.com", "correct horse", "Sim");
        const auto reply = Event(c, player.token, classic ? ClassicEvent : SurvivalEvent,
                                 {{"SCORE", record["score"]}, {"PLAY", record}});
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.json["scriptData"]["verifiedScore"], record["score"]);
        EXPECT_EQ(Top(c, classic ? Classic : Survival, 5).json["data"][0]["SCORE"], record["score"]);
    }
    EXPECT_EQ(n, 2) << ZEROIN_SIMULATOR_PLAYS;
}

TEST_P(VerifiedPlays, ForgedPlaysAreRefusedWithTheirCodeAndRankNothing) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(c, "bob@example.com", "correct horse", "Bob");
    struct Forgery {
        const char* what;
        std::function<json(rules::PlayRecord&)> edit; // the event's attributes
        const char* code;
    };
    const auto play = [](const rules::PlayRecord& r) {
        return json{{"SCORE", r.score}, {"PLAY", protocol::PlayRecordToJson(r)}};
    };
    const std::vector<Forgery> forgeries{
        {"an edited score",
         [&](auto& r) {
             r.score += 2;
             return play(r);
         },
         "PLAY_SCORE_MISMATCH"},
        {"a SCORE that is not the record's",
         [&](auto& r) {
             auto a = play(r);
             a["SCORE"] = r.score + 2;
             return a;
         },
         "PLAY_SCORE_MISMATCH"},
        {"one extra tap",
         [&](auto& r) {
             r.taps.insert(r.taps.begin() + 1, {r.taps[0].place, r.taps[0].ms + 100});
             return play(r);
         },
         "PLAY_TILE_USED"},
        {"taps reordered",
         [&](auto& r) {
             std::swap(r.taps[3].ms, r.taps[4].ms);
             return play(r);
         },
         "PLAY_TIME_WENT_BACK"},
        {"taps 10 ms apart",
         [&](auto& r) {
             for (std::size_t i = 0; i < r.taps.size(); ++i) {
                 r.taps[i].ms = static_cast<std::int64_t>(i) * 10;
             }
             return play(r);
         },
         "PLAY_TOO_FAST"},
        {"a play 30 s too long",
         [&](auto& r) {
             r.taps.back().ms += 30000;
             return play(r);
         },
         "PLAY_OUTLASTS_CLOCK"},
        {"another seed than the ticket's",
         [&](auto& r) {
             r.seed += 1;
             return play(r);
         },
         "TICKET_OTHER_PLAY"},
        {"another mode than the board's",
         [&](auto& r) {
             r.mode = "Survival";
             return play(r);
         },
         "PLAY_WRONG_BOARD"},
        {"an unknown mode",
         [&](auto& r) {
             r.mode = "Zen";
             return play(r);
         },
         "PLAY_UNKNOWN_MODE"},
        {"an unknown booster",
         [&](auto& r) {
             r.boosters = {"Infinite Time"};
             return play(r);
         },
         "PLAY_UNKNOWN_BOOSTER"},
        {"no ticket",
         [&](auto& r) {
             r.ticket.clear();
             return play(r);
         },
         "TICKET_UNKNOWN"},
        {"a made-up ticket",
         [&](auto& r) {
             r.ticket = std::string(43, 'x');
             return play(r);
         },
         "TICKET_UNKNOWN"},
        {"a record that is text",
         [&](auto&) {
             return json{{"PLAY", "a play"}};
         },
         "PLAY_MALFORMED"},
        {"taps that are text",
         [&](auto& r) {
             auto a = play(r);
             a["PLAY"]["taps"] = "3,5";
             return a;
         },
         "PLAY_MALFORMED"},
        {"a seed that is text",
         [&](auto& r) {
             auto a = play(r);
             a["PLAY"]["seed"] = "12";
             return a;
         },
         "PLAY_MALFORMED"},
        {"a later format",
         [&](auto& r) {
             r.version = 2;
             return play(r);
         },
         "PLAY_VERSION"},
        {"a bare score",
         [&](auto& r) {
             return json{{"SCORE", r.score}};
         },
         "UNVERIFIED_SCORE"},
    };
    for (const auto& forgery : forgeries) {
        SCOPED_TRACE(forgery.what);
        auto record = PlayOn(StartPlay(c, ann.token, "Classic"), "Classic");
        const auto reply = Event(c, ann.token, ClassicEvent, forgery.edit(record));
        EXPECT_EQ(reply.status, 400) << reply.body;
        EXPECT_EQ(reply.ErrorCode(), forgery.code) << reply.body;
        EXPECT_FALSE(reply.json["error"].value("message", "").empty());
    }
    // Another player's ticket is no ticket of Bob's, and stays good for its own player.
    const auto annsTicket = StartPlay(c, ann.token, "Classic");
    EXPECT_EQ(Submit(c, bob.token, ClassicEvent, PlayOn(annsTicket, "Classic")).ErrorCode(),
              "TICKET_OTHER_PLAY");
    EXPECT_TRUE(Top(c, Classic, 5).json["data"].empty());
    EXPECT_EQ(Submit(c, ann.token, ClassicEvent, PlayOn(annsTicket, "Classic")).status, 200);
}

TEST_P(VerifiedPlays, AReplayThatFailsSpendsItsTicket) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com");
    auto record = PlayOn(StartPlay(c, ann.token, "Classic"), "Classic");
    const auto honestScore = record.score;
    record.score += 2;
    EXPECT_EQ(Submit(c, ann.token, ClassicEvent, record).ErrorCode(), "PLAY_SCORE_MISMATCH");
    record.score = honestScore;
    EXPECT_EQ(Submit(c, ann.token, ClassicEvent, record).ErrorCode(), "TICKET_USED");
    EXPECT_TRUE(Top(c, Classic, 5).json["data"].empty());
}

TEST_P(VerifiedPlays, ATicketSpentTwiceAtOnceRanksOnce) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com");
    const auto record = PlayOn(StartPlay(c, ann.token, "Classic"), "Classic");
    Client other(server->Port());
    std::vector<int> statuses(2);
    std::thread first([&] { statuses[0] = Submit(c, ann.token, ClassicEvent, record).status; });
    std::thread second([&] { statuses[1] = Submit(other, ann.token, ClassicEvent, record).status; });
    first.join();
    second.join();
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{200, 400}));
}

TEST_P(VerifiedPlays, AnExpiredTicketIsRefused) {
    auto& c = StartVerifying({"--ticket-ttl", "1"});
    const auto ann = MustRegister(c, "ann@example.com");
    const auto record = PlayOn(StartPlay(c, ann.token, "Classic"), "Classic");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Submit(c, ann.token, ClassicEvent, record).ErrorCode(), "TICKET_EXPIRED");
}

TEST_P(VerifiedPlays, AnOfflinePlayRanksOnItsModesBoardButNotTheDailys) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com");
    auto survival = zeroin::testing::PlayWell("Survival", 4021, 450, 200, {"Extra Life"});
    survival.offline = true;
    const auto reply = Submit(c, ann.token, SurvivalEvent, survival);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(Top(c, Survival, 5).json["data"][0]["SCORE"], survival.score);
    auto daily = zeroin::testing::PlayWell("Daily", 4021, 300, 1000);
    daily.offline = true;
    EXPECT_EQ(Submit(c, ann.token, DailyEvent, daily).ErrorCode(), "TICKET_UNKNOWN");
    EXPECT_TRUE(Top(c, Daily, 5).json["data"].empty());
}

TEST_P(VerifiedPlays, TheLargestRecordFitsTheBodyAndAHugeOneIsRefused) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com");
    // Survival refills its clock on every set: a player who always solves plays until the tap cap.
    // Slow taps (each set well within Survival's 12 s) write long times.
    auto longest = zeroin::testing::PlayWell("Survival", 7, 1400, protocol::MaxRecordTaps);
    longest.offline = true;
    ASSERT_EQ(longest.taps.size(), protocol::MaxRecordTaps);
    ASSERT_GT(protocol::WritePlayRecordText(longest).size(), std::size_t{240000});
    const auto reply = Submit(c, ann.token, SurvivalEvent, longest);
    EXPECT_EQ(reply.status, 200) << reply.body.substr(0, 200);

    // A 10 MB record: the server answers from the header, before it reads the body (so only its start is
    // sent: the rest could meet a closed connection).
    std::string start = R"({"eventKey":"SUBMITSCORELEADERBOARD_CLASSIC","attributes":{"PLAY":{"taps":[)";
    while (start.size() < 1024) {
        start += "[1,100000],";
    }
    const auto tooLarge =
        c.Raw("POST /v1/event HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + ann.token +
              "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(10 * 1024 * 1024) +
              "\r\n\r\n" + start);
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.ErrorCode(), "BODY_TOO_LARGE");
}

TEST_P(VerifiedPlays, MoreTapsThanARecordHoldsAreTooLarge) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com");
    auto record = PlayOn(StartPlay(c, ann.token, "Classic"), "Classic");
    record.taps.resize(protocol::MaxRecordTaps + 1, record.taps.back());
    EXPECT_EQ(Submit(c, ann.token, ClassicEvent, record).ErrorCode(), "PLAY_TOO_LARGE");
}

TEST_P(VerifiedPlays, TheDailyIsOneSeedForAllAndOneRankedAttemptEach) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(c, "bob@example.com", "correct horse", "Bob");
    const auto annsRanked = StartPlay(c, ann.token, "Daily");
    const auto bobsRanked = StartPlay(c, bob.token, "Daily");
    const auto annsPractice = StartPlay(c, ann.token, "Daily");
    EXPECT_EQ(annsRanked.seed, bobsRanked.seed);
    EXPECT_EQ(annsPractice.seed, annsRanked.seed);
    EXPECT_EQ(annsRanked.reply["ranked"], true);
    EXPECT_EQ(bobsRanked.reply["ranked"], true);
    EXPECT_EQ(annsPractice.reply["ranked"], false);
    const auto day = annsRanked.reply.value("daily", "");
    EXPECT_EQ(day.size(), 10U);

    // The practice attempt plays better, and ranks nothing.
    const auto ranked = PlayOn(annsRanked, "Daily", 900);
    const auto practice = PlayOn(annsPractice, "Daily", 300);
    ASSERT_LT(ranked.score, practice.score);
    const auto first = Submit(c, ann.token, DailyEvent, ranked);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json["scriptData"]["daily"], (json{{"date", day}, {"ranked", true}, {"rank", 1}}));
    const auto second = Submit(c, ann.token, DailyEvent, practice);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.json["scriptData"]["daily"], (json{{"date", day}, {"ranked", false}, {"rank", 1}}));
    EXPECT_EQ(second.json["scriptData"]["newBest"], false);
    EXPECT_EQ(Watch(c, Daily, ann.playerId, "day").json["SCORE"], ranked.score);
    EXPECT_EQ(Top(c, Daily, 5).json["data"][0]["SCORE"], ranked.score);

    // A daily play on another seed than the day's.
    auto otherSeed = PlayOn(bobsRanked, "Daily");
    otherSeed.seed += 1;
    otherSeed = zeroin::testing::PlayWell("Daily", otherSeed.seed, 300, 1000);
    otherSeed.ticket = bobsRanked.text;
    EXPECT_EQ(Submit(c, bob.token, DailyEvent, otherSeed).ErrorCode(), "TICKET_OTHER_PLAY");

    // The next day has a seed of its own, the same on every process that asks.
    server.reset();
    auto& tomorrow = StartVerifying({"--daily-clock-offset", "86400"});
    const auto next = StartPlay(tomorrow, ann.token, "Daily");
    EXPECT_NE(next.reply.value("daily", ""), day);
    EXPECT_NE(next.seed, annsRanked.seed);
    EXPECT_EQ(next.reply["ranked"], true);
    EXPECT_EQ(StartPlay(tomorrow, bob.token, "Daily").seed, next.seed);
}

TEST_P(VerifiedPlays, StartingAPlayNeedsARankedMode) {
    auto& c = StartVerifying();
    const auto ann = MustRegister(c, "ann@example.com");
    const auto reply = c.Post("/v1/play/start", json{{"mode", "Zen"}}, ann.token);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.ErrorCode(), "UNKNOWN_MODE");
    EXPECT_EQ(c.Post("/v1/play/start", json{{"mode", 3}}, ann.token).ErrorCode(), "BAD_FIELD");
}

TEST_P(VerifiedPlays, VerifyBoardFindsAndRemovesAKeptPlayThatNoLongerReplays) {
    // Ranked under a lower tap floor than the one the rules now have.
    auto& c = StartVerifying({"--min-tap-gap-ms", "30"});
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto bob = MustRegister(c, "bob@example.com", "correct horse", "Bob");
    const auto fast = PlayOn(StartPlay(c, ann.token, "Classic"), "Classic", 35);
    const auto slow = PlayOn(StartPlay(c, bob.token, "Classic"), "Classic", 300);
    ASSERT_EQ(Submit(c, ann.token, ClassicEvent, fast).status, 200);
    ASSERT_EQ(Submit(c, bob.token, ClassicEvent, slow).status, 200);

    int status = -1;
    const auto report = RunServerCommand({"verify-board", "--database", database->Url()}, &status);
    EXPECT_EQ(status, 3) << report;
    // Each of the three periods of Ann's row, and nothing of Bob's.
    std::vector<json> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (const auto parsed = json::parse(line, nullptr, false); parsed.is_object()) {
            lines.push_back(parsed);
        }
    }
    ASSERT_EQ(lines.size(), 3U) << report;
    for (const auto& line : lines) {
        EXPECT_EQ(line["board"], Classic);
        EXPECT_EQ(line["playerId"], ann.playerId);
        EXPECT_EQ(line["score"], fast.score);
        EXPECT_EQ(line["fault"], "PLAY_TOO_FAST");
        EXPECT_EQ(line["removed"], false);
    }
    EXPECT_EQ(Watch(c, Classic, ann.playerId, "all").status, 200);

    RunServerCommand({"verify-board", "--database", database->Url(), "--remove"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Watch(c, Classic, ann.playerId, "all").ErrorCode(), "NOT_FOUND");
    EXPECT_EQ(Watch(c, Classic, bob.playerId, "all").status, 200);
    RunServerCommand({"verify-board", "--database", database->Url(), "--min-tap-gap-ms", "40"}, &status);
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, VerifiedPlays,
                         ::testing::Values(TestDatabase::Kind::Sqlite, TestDatabase::Kind::Postgres,
                                           TestDatabase::Kind::PostgresRedis),
                         KindName);

} // namespace
} // namespace zeroin::server::testing
