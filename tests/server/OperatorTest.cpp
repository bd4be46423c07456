/*
 * Runs the server's command-line operations next to a live server or between two server runs, and
 * checks both their exit status and what the server then sees. Commands and servers meet only in
 * the database, so a change made by one shows up in the other through the stored data. Where data
 * must outlive a server, an inner scope ends that server before the next one opens the database or
 * its copy.
 */
#include "ServerFixture.hpp"

#include <chrono>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace zeroin::server::testing {
namespace {

using json = nlohmann::json;

// A wrong status is recorded without ending the test, and the output is returned either way.
// Starting at -1 keeps an unset status from matching the 0, 1 or 2 that callers expect.
std::string Command(const std::vector<std::string>& args, int expectedStatus) {
    int status = -1;
    auto output = RunServerCommand(args, &status);
    EXPECT_EQ(status, expectedStatus) << output;
    return output;
}

// The account commands work beside a running server: find by address, lift a lockout, delete.
TEST_P(ServerTest, OperatorFindsUnlocksAndDeletesAPlayer) {
    auto& c = Start({"--lockout-failures", "2"});
    const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
    const auto url = database->Url();
    // The account was registered in lower case, so this lookup succeeds only if case is ignored.
    const auto found =
        json::parse(Command({"find-player", "--database", url, "--email", "ANN@example.com"}, 0));
    EXPECT_EQ(found["playerId"], ann.playerId);
    EXPECT_EQ(found["displayName"], "Ann");
    Command({"find-player", "--database", url, "--email", "nobody@example.com"}, 1);

    // With a limit of 2, the first wrong password only counts and the second is already answered
    // LOCKED. The right password is then refused too, which shows that the later success comes
    // from the unlock.
    SignIn(c, "ann@example.com", "wrong");
    ASSERT_EQ(SignIn(c, "ann@example.com", "wrong").ErrorCode(), "LOCKED");
    ASSERT_EQ(SignIn(c, "ann@example.com", "correct horse").ErrorCode(), "LOCKED");
    Command({"unlock", "--database", url, "--email", "ann@example.com"}, 0);
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").status, 200);

    Command({"delete-player", "--database", url, "--player", ann.playerId}, 0);
    // The command is another process: the server learns of the deletion within its revocation poll.
    const auto load = [&] { return Event(c, ann.token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}}); };
    const auto refused = [](const Reply& reply) { return reply.ErrorCode() == "NOT_SIGNED_IN"; };
    EXPECT_EQ(Eventually(load, refused, CrossProcessSeconds).ErrorCode(), "NOT_SIGNED_IN");
    // The player is gone, so repeating the command gives 1, as for an unknown address; leaving out
    // the player gives 2.
    Command({"delete-player", "--database", url, "--player", ann.playerId}, 1);
    Command({"delete-player", "--database", url}, 2);
}

// A backup taken while the server writes is a database the server can start on, holding the accounts.
TEST(ServerOperator, BackupOfALiveSqliteDatabaseServesItsAccounts) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    TempDir backups;
    const auto copy = backups.Path() / "copy.db";
    {
        ServerProcess server(database.Url());
        Client c(server.Port());
        const auto ann = MustRegister(c, "ann@example.com", "correct horse", "Ann");
        ASSERT_EQ(Event(c, ann.token, ClassicEvent, {{"SCORE", 42}}).status, 200);
        // The backup sits between the two registrations: the copy must hold Ann and her score of
        // 42, but not the later account.
        Command({"backup", "--database", database.Url(), "--to", copy.string()}, 0);
        MustRegister(c, "late@example.com");
    }
    ServerProcess restored("sqlite:" + copy.string());
    Client c(restored.Port());
    EXPECT_EQ(SignIn(c, "ann@example.com", "correct horse").status, 200);
    EXPECT_EQ(Top(c, Classic, 5).json["data"][0]["SCORE"], 42);
    EXPECT_EQ(SignIn(c, "late@example.com", "correct horse").ErrorCode(), "UNRECOGNISED");
    Command({"backup", "--database", "postgresql://x/y", "--to", copy.string()}, 2);
}

// Password hashes and addresses stay readable by the server's account only, whatever the umask.
TEST(ServerOperator, DatabaseFilesAreOwnerOnly) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    // Under 022 a file created with mode 0666 would become 0644, so the expected 0600 cannot come
    // from the umask. The umask belongs to the whole process and is put back once the server has
    // started.
    const auto previous = umask(022);
    ServerProcess server(database.Url());
    umask(previous);
    Client c(server.Port());
    MustRegister(c, "ann@example.com");
    // Drops the seven characters of "sqlite:" to leave the file path.
    const std::filesystem::path file = database.Url().substr(7);
    for (const auto& path : {file, std::filesystem::path(file.string() + "-wal"),
                             std::filesystem::path(file.string() + "-shm")}) {
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
}

// Reads the file directly and returns -1 when the count cannot be read, so a failure is not taken
// for an empty table. The table name is pasted into the SQL, since SQLite cannot bind names; pass
// only fixed names.
std::int64_t CountRows(const std::string& url, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(url.substr(7).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &statement, nullptr);
    std::int64_t count = -1;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// Expired sessions do not pile up: the server deletes them when it starts and every ten minutes after.
TEST(ServerOperator, ExpiredSessionsAreDeleted) {
    TestDatabase database(TestDatabase::Kind::Sqlite);
    {
        ServerProcess server(database.Url(), {"--session-ttl", "1"});
        Client c(server.Port());
        MustRegister(c, "ann@example.com");
        MustRegister(c, "bob@example.com");
    }
    ASSERT_EQ(CountRows(database.Url(), "sessions"), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The sessions lived one second and 1.1 have passed. The count follows construction directly,
    // so the deletion must be done by the time the server counts as started.
    ServerProcess server(database.Url(), {"--session-ttl", "1"});
    EXPECT_EQ(CountRows(database.Url(), "sessions"), 0);
}

} // namespace
} // namespace zeroin::server::testing
