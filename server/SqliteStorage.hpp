#pragma once

#include "server/ConnectionPool.hpp"
#include "server/Storage.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zeroin::server {

// Only declared here, so the constructor and destructor have to be defined where the type is
// complete: the unique_ptr below deletes one.
class SqliteConnection;

// The embedded store: one file in WAL mode, one connection per concurrent caller.
class SqliteStorage final : public Storage {
public:
    explicit SqliteStorage(std::string path);
    // Destroying a joinable std::thread ends the process, so checkpointer has to be joined before
    // the members are destroyed.
    ~SqliteStorage() override;

    void Migrate() override;
    std::optional<std::int64_t> CreateAccount(const std::string& email, const std::string& passwordHash,
                                              const std::string& displayName, std::int64_t now) override;
    std::optional<AccountRecord> FindAccountByEmail(const std::string& email) override;
    std::vector<Profile> Profiles(const std::vector<std::int64_t>& ids) override;
    void DeleteAccount(std::int64_t playerId, std::int64_t now) override;
    void CreateSession(const std::string& tokenHash, std::int64_t playerId, std::int64_t expiresAt) override;
    std::optional<SessionRecord> FindSession(const std::string& tokenHash, std::int64_t now) override;
    void DeleteSession(const std::string& tokenHash, std::int64_t now) override;
    std::vector<Revocation> RevocationsSince(std::int64_t since) override;
    void SaveData(std::int64_t playerId, const std::string& key, const std::string& data, std::int64_t now,
                  int keepVersions) override;
    std::optional<std::string> LoadData(std::int64_t playerId, const std::string& key) override;
    std::vector<DataVersion> DataVersions(std::int64_t playerId, const std::string& key) override;
    bool ReserveSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                            std::int64_t now, std::int64_t window) override;
    bool FailSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                         std::int64_t lockedUntil) override;
    void PassSignInCheck(std::int64_t attempt, const std::string& clearSubject) override;
    void LiftLockout(const std::string& subject) override;
    void Ping() override;
    void PurgeExpired(std::int64_t now, std::int64_t window) override;
    bool SubmitScore(const std::string& board, std::int64_t playerId, std::int64_t score, std::int64_t now,
                     const std::string& play) override;
    std::vector<WriteOutcome> WriteBatch(const std::vector<BatchedWrite>& writes) override;
    std::size_t ConcurrentWriters() const override { return 1; }
    std::optional<std::int64_t> ChangeMark() override;
    ScoreChanges ScoreChangesSince(const std::string& board, std::int64_t mark) override;
    std::int64_t CountBetter(const std::string& board, std::int64_t score, std::int64_t reachedAt,
                             std::int64_t playerId) override;
    std::optional<KeptPlay> KeptPlayOf(const BoardPeriod& where, std::int64_t playerId) override;
    std::vector<KeptPlay> KeptPlaysAfter(const std::string& storedBoard, std::int64_t playerId,
                                         std::size_t limit) override;
    bool RemoveScore(const BoardPeriod& where, std::int64_t playerId) override;
    PlayTicket CreateTicket(const std::string& ticketHash, const PlayTicket& ticket) override;
    SpentTicket SpendTicket(const std::string& ticketHash, std::int64_t playerId, const std::string& mode,
                            std::int64_t seed, std::int64_t now) override;
    std::vector<SpentTicket> SpendTickets(const std::vector<TicketSpendRequest>& requests) override;
    std::int64_t DailySeed(const std::string& day, std::int64_t candidate) override;

private:
    static constexpr std::chrono::milliseconds CheckpointInterval{200};

    // In WAL mode commits are appended to a log beside the database, which keeps growing until a
    // checkpoint has copied its pages into the main file.
    void Checkpoint();

    std::string path;
    ConnectionPool<SqliteConnection> pool;
    std::mutex watcherMutex;
    std::unique_ptr<SqliteConnection> watcher;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWake;
    bool stopping = false;
    // Last: it uses the members above.
    std::thread checkpointer;
};

// A consistent copy of a live database (SQLite's online backup), written beside the target and renamed
// over it, so a failed backup leaves any earlier copy whole.
void BackupSqliteDatabase(const std::string& sourcePath, const std::string& targetPath);

} // namespace zeroin::server
