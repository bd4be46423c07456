#include "server/Periods.hpp"

#include "ServerFixture.hpp"
#include "server/Clock.hpp"
#include "server/Leaderboard.hpp"
#include "server/PostgresConnection.hpp"
#include "server/RedisBoard.hpp"
#include "server/Schema.hpp"
#include "server/Storage.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zeroin::server::testing {
namespace {

using std::chrono::days;
using std::chrono::hours;

constexpr const char* Code = "LEADERBOARD_CLASSIC";

std::int64_t At(std::chrono::sys_days day, hours hour = hours{12}) {
    return std::chrono::duration_cast<std::chrono::microseconds>((day + hour).time_since_epoch()).count();
}

// Wednesday 6 January 2027, noon UTC; its week began on Monday the 4th.
const std::int64_t Wednesday = At(std::chrono::sys_days{std::chrono::year{2027} / 1 / 6});
const std::int64_t Thursday = At(std::chrono::sys_days{std::chrono::year{2027} / 1 / 7});
const std::int64_t NextMonday = At(std::chrono::sys_days{std::chrono::year{2027} / 1 / 11}, hours{0});
const std::int64_t SundayNight = NextMonday - 1;

TEST(Periods, WeeksStartOnMondayAndDaysAtMidnightUtc) {
    struct Case {
        std::int64_t now;
        Period period;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {Wednesday, Period::All, "LEADERBOARD_CLASSIC"},
        {Wednesday, Period::Week, "LEADERBOARD_CLASSIC/week/2027-01-04"},
        {Wednesday, Period::Day, "LEADERBOARD_CLASSIC/day/2027-01-06"},
        {SundayNight, Period::Week, "LEADERBOARD_CLASSIC/week/2027-01-04"},
        {SundayNight, Period::Day, "LEADERBOARD_CLASSIC/day/2027-01-10"},
        {NextMonday, Period::Week, "LEADERBOARD_CLASSIC/week/2027-01-11"},
        {NextMonday, Period::Day, "LEADERBOARD_CLASSIC/day/2027-01-11"},
        // Before the epoch too (a Thursday): the Monday before it.
        {-1, Period::Week, "LEADERBOARD_CLASSIC/week/1969-12-29"},
    };
    for (const auto& c : cases) {
        const auto where = CurrentPeriod(Code, c.period, c.now);
        EXPECT_EQ(StoredBoardName(where), c.stored) << c.now;
        EXPECT_EQ(ParseStoredBoardName(c.stored), where) << c.stored;
    }
    EXPECT_EQ(PeriodEnd(Period::Day, SundayNight), NextMonday);
    EXPECT_EQ(PeriodEnd(Period::Week, Wednesday), NextMonday);
    for (const char* bad : {"", "X/day/2027-01-05x", "X/week/2027-01-05", "X/day/2027-02-30",
                            "X/all/2027-01-04", "/day/2027-01-04"}) {
        EXPECT_FALSE(ParseStoredBoardName(bad)) << bad;
    }
    EXPECT_EQ(PeriodsOf("LEADERBOARD_DAILY"), std::vector<Period>{Period::Day});
    EXPECT_EQ(DefaultPeriod("LEADERBOARD_DAILY"), Period::Day);
    EXPECT_EQ(DefaultPeriod(Code), Period::All);
}

// The stores on each kind of database, with the boards in memory or in Redis.
class StoredPeriods : public ::testing::TestWithParam<TestDatabase::Kind> {
protected:
    void SetUp() override {
        storage = OpenStorage(database.Url());
        storage->Migrate();
        for (const char* name : {"ann", "bob", "cid"}) {
            ids.push_back(*storage->CreateAccount(std::string(name) + "@example.com", "x", name, 0));
        }
    }

    // The period's ranks as a board made now reads them from the database: player ids in rank order.
    std::vector<std::int64_t> Ranks(Period period, std::int64_t now) {
        const auto name = StoredBoardName(CurrentPeriod(Code, period, now));
        std::unique_ptr<Board> board;
        if (database.UsesRedis()) {
            if (!redis) {
                redis = std::make_unique<RedisClient>(TestDatabase::RedisAddress());
            }
            board = std::make_unique<RedisBoard>(name, *storage, *redis, database.RedisKeyPrefix(), log);
        } else {
            board = std::make_unique<Leaderboard>(name, *storage);
            board->CatchUp();
        }
        std::vector<std::int64_t> order;
        for (const auto& row : board->Top(10)) {
            order.push_back(row.key.playerId);
        }
        return order;
    }

    TestDatabase database{GetParam()};
    Log log{false};
    std::unique_ptr<Storage> storage;
    std::unique_ptr<RedisClient> redis;
    std::vector<std::int64_t> ids;
};

TEST_P(StoredPeriods, AScoreCountsInEveryPeriodAndANewPeriodStartsEmpty) {
    const auto ann = ids[0];
    const auto bob = ids[1];
    const auto cid = ids[2];
    ASSERT_TRUE(storage->SubmitScore(Code, ann, 50, Wednesday, ""));
    ASSERT_TRUE(storage->SubmitScore(Code, bob, 40, Wednesday + 1, ""));
    // Thursday: Cid's 30 leads the day but ranks third in the week and all time.
    ASSERT_TRUE(storage->SubmitScore(Code, cid, 30, Thursday, ""));
    // Bob's lower score is no new best of any period he has a row in... until next Monday.
    EXPECT_FALSE(storage->SubmitScore(Code, bob, 10, Thursday, ""));
    const std::vector<std::int64_t> three = {ann, bob, cid};
    EXPECT_EQ(Ranks(Period::All, Thursday), three);
    EXPECT_EQ(Ranks(Period::Week, Thursday), three);
    EXPECT_EQ(Ranks(Period::Day, Thursday), (std::vector<std::int64_t>{cid, bob}));
    EXPECT_EQ(Ranks(Period::Day, Wednesday), (std::vector<std::int64_t>{ann, bob}));

    EXPECT_TRUE(Ranks(Period::Week, NextMonday).empty());
    EXPECT_TRUE(Ranks(Period::Day, NextMonday).empty());
    EXPECT_EQ(Ranks(Period::All, NextMonday), three);
    // Bob's 10 of next Monday is a new best of that week and day only.
    const std::vector<BatchedWrite> monday = {
        {BatchedWrite::Kind::Score, bob, NextMonday, Code, 10, "", "", 0, "", {}},
        {BatchedWrite::Kind::Score, ann, NextMonday, Code, 50, "", "", 0, "", {}}};
    EXPECT_EQ(storage->WriteBatch(monday),
              (std::vector<WriteOutcome>{WriteOutcome::NewWeekBest, WriteOutcome::NewWeekBest}));
    EXPECT_EQ(Ranks(Period::Week, NextMonday), (std::vector<std::int64_t>{ann, bob}));
    EXPECT_EQ(Ranks(Period::All, NextMonday), three);
    // Tuesday: Bob's 5 beats no row but his empty day's; a score that beats no row is no best at all.
    const auto tuesday = NextMonday + At(std::chrono::sys_days{}, hours{24});
    const std::vector<BatchedWrite> later = {
        {BatchedWrite::Kind::Score, bob, tuesday, Code, 5, "", "", 0, "", {}},
        {BatchedWrite::Kind::Score, bob, tuesday + 1, Code, 4, "", "", 0, "", {}}};
    EXPECT_EQ(storage->WriteBatch(later),
              (std::vector<WriteOutcome>{WriteOutcome::NewDayBest, WriteOutcome::NotBest}));
    EXPECT_EQ(Ranks(Period::Day, tuesday), std::vector<std::int64_t>{bob});
}

TEST_P(StoredPeriods, TheDailyBoardHasOnlyItsDay) {
    const auto ann = ids[0];
    const std::vector<BatchedWrite> daily = {
        {BatchedWrite::Kind::Score, ann, Wednesday, "LEADERBOARD_DAILY", 12, "", "", 0, "{}", {}}};
    EXPECT_EQ(storage->WriteBatch(daily), std::vector<WriteOutcome>{WriteOutcome::NewBest});
    EXPECT_FALSE(storage->KeptPlayOf(BoardPeriod{"LEADERBOARD_DAILY", Period::All, 0}, ann));
    EXPECT_TRUE(storage->KeptPlayOf(CurrentPeriod("LEADERBOARD_DAILY", Period::Day, Wednesday), ann));
    EXPECT_EQ(storage->ScoreChangesSince("LEADERBOARD_DAILY", 0).changes.size(), 0u);
}

// A score's ticket is spent in the score's own write: the first of two spends of one ticket in a batch
// wins, and a score whose ticket cannot be spent stores nothing.
TEST_P(StoredPeriods, AScoresTicketIsSpentInItsOwnWriteAndOnlyOnce) {
    const auto ann = ids[0];
    const auto bob = ids[1];
    const auto cid = ids[2];
    const auto hour = At(std::chrono::sys_days{}, hours{1});
    storage->CreateTicket("ann-ticket", PlayTicket{ann, "Classic", 7, Wednesday + hour, "", false});
    storage->CreateTicket("cid-ticket", PlayTicket{cid, "Classic", 9, Wednesday - 1, "", false});
    const auto scored = [&](std::int64_t player, std::int64_t score, const std::string& hash,
                            std::int64_t seed) {
        BatchedWrite write;
        write.playerId = player;
        write.now = Wednesday;
        write.board = Code;
        write.score = score;
        write.play = "{\"score\":" + std::to_string(score) + "}";
        write.ticket = TicketSpendRequest{hash, player, "Classic", seed, Wednesday};
        return write;
    };
    const std::vector<BatchedWrite> batch = {
        scored(ann, 50, "ann-ticket", 7), scored(ann, 60, "ann-ticket", 7), scored(bob, 40, "bob-ticket", 8),
        scored(cid, 30, "cid-ticket", 9), scored(bob, 45, "ann-ticket", 7)};
    EXPECT_EQ(storage->WriteBatch(batch),
              (std::vector<WriteOutcome>{WriteOutcome::NewBest, WriteOutcome::TicketUsed,
                                         WriteOutcome::TicketUnknown, WriteOutcome::TicketExpired,
                                         WriteOutcome::TicketUsed}));
    for (const auto period : {Period::All, Period::Week, Period::Day}) {
        EXPECT_EQ(Ranks(period, Wednesday), std::vector<std::int64_t>{ann});
        EXPECT_EQ(storage->KeptPlayOf(CurrentPeriod(Code, period, Wednesday), ann)->play, "{\"score\":50}");
    }
    EXPECT_EQ(storage->WriteBatch({scored(ann, 70, "ann-ticket", 7)}),
              std::vector<WriteOutcome>{WriteOutcome::TicketUsed});
    EXPECT_EQ(storage->SpendTicket("ann-ticket", ann, "Classic", 7, Wednesday).outcome, TicketSpend::Used);
}

TEST_P(StoredPeriods, TheKeptPlayIsTheBestsAndOnlyANewBestReplacesIt) {
    const auto ann = ids[0];
    const auto week = CurrentPeriod(Code, Period::Week, Wednesday);
    const auto all = CurrentPeriod(Code, Period::All, Wednesday);
    ASSERT_TRUE(storage->SubmitScore(Code, ann, 50, Wednesday, R"({"taps":[1]})"));
    auto kept = storage->KeptPlayOf(week, ann);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->play, R"({"taps":[1]})");
    EXPECT_EQ(kept->score, 50);
    EXPECT_EQ(kept->where, week);

    EXPECT_FALSE(storage->SubmitScore(Code, ann, 20, Wednesday + 1, R"({"taps":[2]})"));
    EXPECT_EQ(storage->KeptPlayOf(all, ann)->play, R"({"taps":[1]})");
    // Next day: the lower score is that day's best and keeps its own play; the week keeps the first.
    storage->SubmitScore(Code, ann, 20, Thursday, R"({"taps":[3]})");
    EXPECT_EQ(storage->KeptPlayOf(CurrentPeriod(Code, Period::Day, Thursday), ann)->play, R"({"taps":[3]})");
    EXPECT_EQ(storage->KeptPlayOf(week, ann)->play, R"({"taps":[1]})");
    EXPECT_TRUE(storage->SubmitScore(Code, ann, 60, Thursday + 1, R"({"taps":[4]})"));
    EXPECT_EQ(storage->KeptPlayOf(all, ann)->play, R"({"taps":[4]})");
    EXPECT_EQ(storage->KeptPlayOf(all, ann)->score, 60);
    // A best taken without a record keeps none, not the one before.
    EXPECT_TRUE(storage->SubmitScore(Code, ann, 70, Thursday + 2, ""));
    EXPECT_FALSE(storage->KeptPlayOf(all, ann));
    EXPECT_FALSE(storage->KeptPlayOf(week, ids[1]));
}

TEST_P(StoredPeriods, TheWalkVisitsEveryKeptPlayAndARemovalMovesRanksUp) {
    const auto ann = ids[0];
    const auto bob = ids[1];
    const auto cid = ids[2];
    ASSERT_TRUE(storage->SubmitScore(Code, ann, 50, Wednesday, "ann"));
    ASSERT_TRUE(storage->SubmitScore(Code, bob, 40, Wednesday, "bob"));
    ASSERT_TRUE(storage->SubmitScore(Code, cid, 30, Wednesday, ""));
    std::vector<std::tuple<std::string, std::int64_t, std::string>> walked;
    storage->ForEachKeptPlay([&](const KeptPlay& kept) {
        walked.emplace_back(StoredBoardName(kept.where), kept.playerId, kept.play);
    });
    // Two plays in each of the three periods; Cid's score kept none.
    EXPECT_EQ(walked.size(), 6u);
    for (const auto& [board, player, play] : walked) {
        EXPECT_EQ(play, player == ann ? "ann" : "bob") << board;
    }

    const auto all = CurrentPeriod(Code, Period::All, Wednesday);
    EXPECT_TRUE(storage->RemoveScore(all, ann));
    EXPECT_FALSE(storage->RemoveScore(all, ann));
    EXPECT_EQ(Ranks(Period::All, Wednesday), (std::vector<std::int64_t>{bob, cid}));
    EXPECT_EQ(Ranks(Period::Week, Wednesday), (std::vector<std::int64_t>{ann, bob, cid}));
    EXPECT_FALSE(storage->KeptPlayOf(all, ann));
    // The player may rank there again, below Bob now.
    EXPECT_TRUE(storage->SubmitScore(Code, ann, 35, Thursday, "again"));
    EXPECT_EQ(Ranks(Period::All, Thursday), (std::vector<std::int64_t>{bob, ann, cid}));
}

// A board in memory follows the removal through its catch-up; one in Redis takes it at once.
TEST_P(StoredPeriods, ALiveBoardDropsARemovedRowAndTakesThePlayerBack) {
    const auto ann = ids[0];
    const auto bob = ids[1];
    const auto where = CurrentPeriod(Code, Period::Day, Wednesday);
    const auto name = StoredBoardName(where);
    ASSERT_TRUE(storage->SubmitScore(Code, ann, 50, Wednesday, "a"));
    ASSERT_TRUE(storage->SubmitScore(Code, bob, 40, Wednesday, "b"));
    std::unique_ptr<Board> board;
    if (database.UsesRedis()) {
        redis = std::make_unique<RedisClient>(TestDatabase::RedisAddress());
        board = std::make_unique<RedisBoard>(name, *storage, *redis, database.RedisKeyPrefix(), log);
    } else {
        board = std::make_unique<Leaderboard>(name, *storage);
        board->CatchUp();
    }
    ASSERT_EQ(board->EntryOf(bob)->rank, 2);
    ASSERT_TRUE(storage->RemoveScore(where, ann));
    if (database.UsesRedis()) {
        RedisBoard::RemoveRow(*redis, database.RedisKeyPrefix(), name, ann);
    } else {
        board->CatchUp();
    }
    EXPECT_EQ(board->EntryOf(bob)->rank, 1);
    EXPECT_FALSE(board->EntryOf(ann));
    // Her all-time and week rows still hold the 50: the 45 is a best of the day alone.
    const std::vector<BatchedWrite> again = {
        {BatchedWrite::Kind::Score, ann, Wednesday + 1, Code, 45, "", "", 0, "again", {}}};
    ASSERT_EQ(storage->WriteBatch(again), std::vector<WriteOutcome>{WriteOutcome::NewDayBest});
    board->Committed({RankKey{45, Wednesday + 1, ann}});
    board->CatchUp();
    ASSERT_TRUE(board->EntryOf(ann));
    EXPECT_EQ(board->EntryOf(ann)->rank, 1);
}

// A database of the first `steps` migrations with the given rows, its score counter at `versions`.
void MakeOldDatabase(const TestDatabase& database, std::size_t steps, const std::string& rows,
                     std::int64_t versions) {
    const auto& url = database.Url();
    const auto sqlite = url.rfind("sqlite:", 0) == 0;
    const auto& migrations = sqlite ? SqliteMigrations() : PostgresMigrations();
    std::string sql = "CREATE TABLE schema_version(version INTEGER NOT NULL);";
    for (std::size_t i = 0; i < steps; ++i) {
        sql +=
            std::string(migrations[i]) + "INSERT INTO schema_version VALUES(" + std::to_string(i + 1) + ");";
    }
    sql += rows;
    if (sqlite) {
        sql += "UPDATE counters SET value = " + std::to_string(versions) + " WHERE name = 'score_version';";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(url.substr(7).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return;
    }
    PostgresConnection c(url);
    c.Exec((sql + "SELECT setval('score_version', " + std::to_string(versions) + ");").c_str());
}

std::size_t MigrationCount(const TestDatabase& database) {
    return database.Url().rfind("sqlite:", 0) == 0 ? SqliteMigrations().size() : PostgresMigrations().size();
}

// How many records the database keeps.
std::int64_t StoredPlays(const TestDatabase& database) {
    const auto& url = database.Url();
    if (url.rfind("sqlite:", 0) != 0) {
        return PostgresConnection(url).Query("SELECT COUNT(*) FROM plays").Int(0, 0);
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(url.substr(7).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM plays", -1, &statement, nullptr);
    const auto count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// A database as it was before periods and kept plays: an account with a best on each board and a
// deleted account's removal.
void MakeOldDatabase(const TestDatabase& database) {
    MakeOldDatabase(database, MigrationCount(database) - 2,
                    "INSERT INTO accounts(email, password_hash, display_name, created_at) "
                    "VALUES('old@example.com', 'x', 'Old', 1);"
                    "INSERT INTO scores(board, player_id, score, reached_at, version) "
                    "VALUES('LEADERBOARD_CLASSIC', 1, 77, 5, 1), ('LEADERBOARD_SURVIVAL', 1, 9, 6, 2);"
                    "INSERT INTO score_removals(version, board, player_id) "
                    "VALUES(3, 'LEADERBOARD_CLASSIC', 2);",
                    3);
}

TEST_P(StoredPeriods, AnOldDatabaseUpgradesInPlaceAndItsRowsRankAllTime) {
    TestDatabase old{GetParam()};
    MakeOldDatabase(old);
    auto upgraded = OpenStorage(old.Url());
    upgraded->Migrate();
    upgraded->Migrate(); // a second start finds it current
    const auto changes = upgraded->ScoreChangesSince(Code, 0).changes;
    ASSERT_EQ(changes.size(), 2u);
    // In version order: the best, then the deleted account's removal.
    EXPECT_EQ(changes[0].score, 77);
    EXPECT_EQ(changes[0].displayName, "Old");
    EXPECT_TRUE(changes[1].removed);
    EXPECT_FALSE(changes[1].rowOnly);
    EXPECT_EQ(upgraded->ScoreChangesSince("LEADERBOARD_SURVIVAL", 0).changes.at(0).score, 9);
    EXPECT_FALSE(upgraded->KeptPlayOf(BoardPeriod{Code, Period::All, 0}, 1));
    // The old best still decides: a lower score is no all-time best, a higher one is, with its play.
    EXPECT_FALSE(upgraded->SubmitScore(Code, 1, 70, Wednesday, "low"));
    EXPECT_TRUE(upgraded->SubmitScore(Code, 1, 80, Wednesday + 1, "high"));
    EXPECT_EQ(upgraded->KeptPlayOf(BoardPeriod{Code, Period::All, 0}, 1)->play, "high");
}

// Rows that kept their record in each period's row (three copies of one record) still show and walk
// it once the records are kept once; a new best replaces them and its record is kept once.
TEST_P(StoredPeriods, RecordsKeptInEveryPeriodsRowStayWatchableWhenKeptOnce) {
    TestDatabase old{GetParam()};
    std::string rows = "INSERT INTO accounts(email, password_hash, display_name, created_at) "
                       "VALUES('old@example.com', 'x', 'Old', 1);"
                       "INSERT INTO scores(board, player_id, score, reached_at, version, play) VALUES";
    std::int64_t version = 0;
    for (const auto period : {Period::All, Period::Week, Period::Day}) {
        rows += "('" + StoredBoardName(CurrentPeriod(Code, period, Wednesday)) + "', 1, 50, " +
                std::to_string(Wednesday) + ", " + std::to_string(++version) + ", '{\"kept\":1}'), ";
    }
    rows += "('LEADERBOARD_SURVIVAL', 1, 9, 6, 4, '{\"kept\":2}');";
    MakeOldDatabase(old, MigrationCount(old) - 1, rows, 4);
    auto upgraded = OpenStorage(old.Url());
    upgraded->Migrate();
    for (const auto period : {Period::All, Period::Week, Period::Day}) {
        const auto kept = upgraded->KeptPlayOf(CurrentPeriod(Code, period, Wednesday), 1);
        ASSERT_TRUE(kept) << PeriodName(period);
        EXPECT_EQ(kept->play, "{\"kept\":1}");
        EXPECT_EQ(kept->score, 50);
    }
    std::vector<std::string> walked;
    upgraded->ForEachKeptPlay([&](const KeptPlay& kept) { walked.push_back(kept.play); });
    EXPECT_EQ(walked.size(), 4u);

    // A new best of every period: its record once, the old copies gone.
    EXPECT_TRUE(upgraded->SubmitScore(Code, 1, 60, Wednesday + 1, "{\"new\":1}"));
    for (const auto period : {Period::All, Period::Week, Period::Day}) {
        EXPECT_EQ(upgraded->KeptPlayOf(CurrentPeriod(Code, period, Wednesday), 1)->play, "{\"new\":1}");
    }
    EXPECT_EQ(StoredPlays(old), 2);
    // A best of the next day alone keeps its own; the week and all time still show the one before.
    EXPECT_FALSE(upgraded->SubmitScore(Code, 1, 10, Thursday, "{\"day\":1}")); // no all-time best
    EXPECT_EQ(StoredPlays(old), 3);
    EXPECT_EQ(upgraded->KeptPlayOf(CurrentPeriod(Code, Period::Week, Thursday), 1)->play, "{\"new\":1}");
    EXPECT_TRUE(upgraded->RemoveScore(CurrentPeriod(Code, Period::Day, Thursday), 1));
    EXPECT_EQ(StoredPlays(old), 2);
    // Next Monday's best of every period: last week's rows still show the record they reached.
    EXPECT_TRUE(upgraded->SubmitScore(Code, 1, 70, NextMonday, "{\"monday\":1}"));
    EXPECT_EQ(upgraded->KeptPlayOf(CurrentPeriod(Code, Period::Week, Wednesday), 1)->play, "{\"new\":1}");
    EXPECT_EQ(upgraded->KeptPlayOf(CurrentPeriod(Code, Period::Day, Wednesday), 1)->play, "{\"new\":1}");
    EXPECT_EQ(upgraded->KeptPlayOf(CurrentPeriod(Code, Period::All, NextMonday), 1)->play, "{\"monday\":1}");
    EXPECT_EQ(StoredPlays(old), 3);
    upgraded->DeleteAccount(1, Thursday);
    EXPECT_EQ(StoredPlays(old), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, StoredPeriods,
                         ::testing::Values(TestDatabase::Kind::Sqlite, TestDatabase::Kind::Postgres,
                                           TestDatabase::Kind::PostgresRedis,
                                           TestDatabase::Kind::SqliteRedis),
                         [](const auto& info) { return KindText(info.param); });

} // namespace
} // namespace zeroin::server::testing
