#pragma once

#include "server/ConnectionPool.hpp"
#include "server/Cores.hpp"
#include "server/Storage.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace zeroin::server {

// Only declared here, so the constructor and destructor must be defined where the type is
// complete: destroying the unique_ptr below needs the full definition.
class PostgresConnection;

// The shared store: any number of server processes may use one database at the same time.
class PostgresStorage final : public Storage {
public:
    explicit PostgresStorage(std::string url);
    ~PostgresStorage() override;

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
    // Commits overlap their WAL flushes; batches of different players do not wait for each other. One per
    // core, but never fewer than 4: a batch mostly waits for the database, whose cores may be elsewhere.
    std::size_t ConcurrentWriters() const override {
        return static_cast<std::size_t>(std::max(MinCommitters, UsableCores()));
    }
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

    // The catch-up ($1 the board, $2 the mark): the rows changed since the mark, and the next mark.
    static const char* const CatchUpStatement;

private:
    static constexpr int MinCommitters = 4;

    // Tells the listeners of every process that a leaderboard changed.
    void NotifyChange();

    std::string url;
    ConnectionPool<PostgresConnection> pool;
    std::mutex listenMutex;
    // Held outside the pool because PostgreSQL binds a LISTEN registration to one session.
    std::unique_ptr<PostgresConnection> listener;
    std::int64_t changeMark = 0;
    // A steady clock is unaffected by changes to the system time; it can't be compared with the
    // integer times passed to the methods.
    std::chrono::steady_clock::time_point nextForcedMark{};
};

// Spends the tickets inside the caller's transaction (PostgresTickets.cpp), in one pipeline; a null
// request is skipped (and answered Unknown). The outcomes in the requests' order.
std::vector<SpentTicket> SpendTicketsIn(PostgresConnection& c,
                                        const std::vector<const TicketSpendRequest*>& requests);

} // namespace zeroin::server
