#include "ServerFixture.hpp"
#include "server/PostgresConnection.hpp"
#include "server/PostgresStorage.hpp"
#include "server/Storage.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zeroin::server::testing {
namespace {

using json = nlohmann::json;

constexpr int Players = 4000;

// The scans of a plan that read every row of a table the catch-up joins, by table.
void WholeTableScans(const json& node, std::vector<std::string>& found) {
    const auto relation = node.value("Relation Name", std::string());
    if (node.value("Node Type", std::string()) == "Seq Scan" &&
        (relation == "scores" || relation == "accounts")) {
        found.push_back(relation);
    }
    for (const auto& child : node.value("Plans", json::array())) {
        WholeTableScans(child, found);
    }
}

// A server's connection that read both boards whole (as a process does when it starts, and again when
// its Redis lost them) keeps planning its catch-ups for their marks: one that reads the changes of the
// last moment goes through the (board, writer) index, never through a whole table. A generic plan,
// costed without the mark, reads the whole accounts table on every catch-up.
TEST(PostgresPlans, ACatchUpAfterWholeBoardReadsStillReadsOnlyTheChanges) {
    TestDatabase database(TestDatabase::Kind::Postgres);
    OpenStorage(database.Url())->Migrate();
    PostgresConnection setup(database.Url());
    // Statistics taken once, and not again behind the test's back, so the planner's choice is repeatable.
    setup.Exec("ALTER TABLE accounts SET (autovacuum_enabled = off);"
               "ALTER TABLE scores SET (autovacuum_enabled = off)");
    setup.Query("INSERT INTO accounts(email, password_hash, display_name, created_at) "
                "SELECT 'p' || i || '@example.com', 'x', 'P' || i, 0 FROM generate_series(1, $1::int) i",
                {S(Players)});
    for (const char* board : {Classic, Survival}) {
        setup.Query("INSERT INTO scores(board, player_id, score, reached_at, version) "
                    "SELECT $1, id, id * 7 % 1000, id, nextval('score_version') FROM accounts",
                    {board});
    }
    setup.Exec("ANALYZE");

    PostgresConnection server(database.Url());
    std::int64_t mark = 0;
    for (const char* board : {Classic, Survival, Classic}) {
        const auto whole = server.Query(PostgresStorage::CatchUpStatement, {board, "0"});
        ASSERT_EQ(whole.Rows(), Players + 1);
        mark = whole.Int(Players, 0); // the last row carries the next mark
    }
    for (int run = 0; run < 6; ++run) {
        EXPECT_EQ(server.Query(PostgresStorage::CatchUpStatement, {Classic, S(mark)}).Rows(), 1);
    }

    const auto name = server.Query("SELECT name FROM pg_prepared_statements WHERE statement = $1",
                                   {PostgresStorage::CatchUpStatement});
    ASSERT_EQ(name.Rows(), 1);
    const auto explained = server.Query(("EXPLAIN (FORMAT JSON) EXECUTE " + name.Text(0, 0) + "('" +
                                         std::string(Classic) + "', '" + S(mark) + "')")
                                            .c_str());
    const auto plan = json::parse(explained.Text(0, 0));
    std::vector<std::string> scans;
    WholeTableScans(plan.at(0).at("Plan"), scans);
    EXPECT_TRUE(scans.empty()) << plan.dump(2);
}

} // namespace
} // namespace zeroin::server::testing
