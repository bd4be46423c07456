#include "ServerHarness.hpp"
#include "server/GatedStorage.hpp"
#include "server/SqliteStorage.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace zeroin::server {
namespace {

// A gated SQLite database in a temporary folder, and a way to see what reached it past the gate.
class WriteGateTest : public ::testing::Test {
protected:
    WriteGateTest() : database((dir.Path() / "z.db").string()), storage(database, gate) {
        database.Migrate();
    }

    bool Exists(const std::string& email) { return database.FindAccountByEmail(email).has_value(); }

    testing::TempDir dir;
    SqliteStorage database;
    WriteGate gate;
    GatedStorage storage;
};

TEST_F(WriteGateTest, AClosedGateRefusesARequestThatHasNotWritten) {
    gate.Close();
    const WriteGate::RequestScope request(gate);
    EXPECT_THROW(storage.CreateAccount("late@example.com", "hash", "Late", 1), StorageError);
    EXPECT_FALSE(Exists("late@example.com"));
    // Reads still answer, so the refused request can say what it could not do.
    EXPECT_FALSE(storage.FindAccountByEmail("late@example.com"));
}

// A registration writes its account, then its session: once the first is in, the second must follow
// even when the deadline falls between them, or the account would stand without its reply.
TEST_F(WriteGateTest, ARequestThatHasWrittenFinishesAfterTheGateCloses) {
    std::optional<std::int64_t> id;
    {
        const WriteGate::RequestScope request(gate);
        id = storage.CreateAccount("early@example.com", "hash", "Early", 1);
        ASSERT_TRUE(id);
        gate.Close();
        EXPECT_EQ(gate.Running(), 1);
        storage.CreateSession("token-hash", *id, 4'000'000'000'000'000);
        // Another thread's request is not this one: it is refused.
        std::thread other([&] {
            const WriteGate::RequestScope second(gate);
            EXPECT_THROW(storage.SaveData(*id, "K", "{}", 2, 5), StorageError);
        });
        other.join();
    }
    EXPECT_EQ(gate.Running(), 0);
    EXPECT_TRUE(storage.FindSession("token-hash", 2));
    EXPECT_TRUE(storage.DataVersions(*id, "K").empty());
}

// The group commit writes outside any request: each batch is admitted alone, and none after the close.
TEST_F(WriteGateTest, WritesOutsideARequestAreEachDecidedAlone) {
    const auto id = storage.CreateAccount("batch@example.com", "hash", "Batch", 1);
    ASSERT_TRUE(id);
    EXPECT_EQ(gate.Running(), 0);
    const std::vector<BatchedWrite> save = {
        {BatchedWrite::Kind::Save, *id, 2, "", 0, "K", "{\"n\":1}", 5, "", {}}};
    EXPECT_EQ(storage.WriteBatch(save).size(), 1u);
    gate.Close();
    EXPECT_THROW(storage.WriteBatch(save), StorageError);
    EXPECT_EQ(database.DataVersions(*id, "K").size(), 1u);
    EXPECT_EQ(gate.Running(), 0);
}

} // namespace
} // namespace zeroin::server
