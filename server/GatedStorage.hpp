#pragma once

#include "server/Storage.hpp"
#include "server/WriteGate.hpp"

namespace zeroin::server {

// The storage the service writes through: every write passes the gate first, reads go straight on.
class GatedStorage : public Storage {
public:
    GatedStorage(Storage& inner, WriteGate& gate) : inner(inner), gate(gate) {}

    void Migrate() override { inner.Migrate(); }
    std::optional<std::int64_t> CreateAccount(const std::string& email, const std::string& passwordHash,
                                              const std::string& displayName, std::int64_t now) override;
    std::optional<AccountRecord> FindAccountByEmail(const std::string& email) override {
        return inner.FindAccountByEmail(email);
    }
    std::vector<Profile> Profiles(const std::vector<std::int64_t>& ids) override {
        return inner.Profiles(ids);
    }
    void DeleteAccount(std::int64_t playerId, std::int64_t now) override;
    void CreateSession(const std::string& tokenHash, std::int64_t playerId, std::int64_t expiresAt) override;
    std::optional<SessionRecord> FindSession(const std::string& tokenHash, std::int64_t now) override {
        return inner.FindSession(tokenHash, now);
    }
    void DeleteSession(const std::string& tokenHash, std::int64_t now) override;
    std::vector<Revocation> RevocationsSince(std::int64_t since) override {
        return inner.RevocationsSince(since);
    }
    void SaveData(std::int64_t playerId, const std::string& key, const std::string& data, std::int64_t now,
                  int keepVersions) override;
    std::optional<std::string> LoadData(std::int64_t playerId, const std::string& key) override {
        return inner.LoadData(playerId, key);
    }
    std::vector<DataVersion> DataVersions(std::int64_t playerId, const std::string& key) override {
        return inner.DataVersions(playerId, key);
    }
    // A reservation only stands for a check while it runs, and dropping one tidies up: neither is a
    // request's effect, so a sign-in is decided by its outcome's write, after the slow password check.
    bool ReserveSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                            std::int64_t now, std::int64_t window) override {
        return inner.ReserveSignInCheck(attempt, subjects, now, window);
    }
    bool FailSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                         std::int64_t lockedUntil) override;
    void PassSignInCheck(std::int64_t attempt, const std::string& clearSubject) override {
        inner.PassSignInCheck(attempt, clearSubject);
    }
    void LiftLockout(const std::string& subject) override;
    void Ping() override { inner.Ping(); }
    // Housekeeping, not a request's effect: it runs whatever the gate says.
    void PurgeExpired(std::int64_t now, std::int64_t window) override { inner.PurgeExpired(now, window); }
    bool SubmitScore(const std::string& board, std::int64_t playerId, std::int64_t score, std::int64_t now,
                     const std::string& play) override;
    std::optional<std::int64_t> ChangeMark() override { return inner.ChangeMark(); }
    std::vector<WriteOutcome> WriteBatch(const std::vector<BatchedWrite>& writes) override;
    std::size_t ConcurrentWriters() const override { return inner.ConcurrentWriters(); }
    ScoreChanges ScoreChangesSince(const std::string& board, std::int64_t mark) override {
        return inner.ScoreChangesSince(board, mark);
    }
    std::int64_t CountBetter(const std::string& board, std::int64_t score, std::int64_t reachedAt,
                             std::int64_t playerId) override {
        return inner.CountBetter(board, score, reachedAt, playerId);
    }
    std::optional<KeptPlay> KeptPlayOf(const BoardPeriod& where, std::int64_t playerId) override {
        return inner.KeptPlayOf(where, playerId);
    }
    std::vector<KeptPlay> KeptPlaysAfter(const std::string& storedBoard, std::int64_t playerId,
                                         std::size_t limit) override {
        return inner.KeptPlaysAfter(storedBoard, playerId, limit);
    }
    bool RemoveScore(const BoardPeriod& where, std::int64_t playerId) override;

    PlayTicket CreateTicket(const std::string& ticketHash, const PlayTicket& ticket) override;
    SpentTicket SpendTicket(const std::string& ticketHash, std::int64_t playerId, const std::string& mode,
                            std::int64_t seed, std::int64_t now) override;
    std::vector<SpentTicket> SpendTickets(const std::vector<TicketSpendRequest>& requests) override;
    std::int64_t DailySeed(const std::string& day, std::int64_t candidate) override;

private:
    Storage& inner;
    WriteGate& gate;
};

} // namespace zeroin::server
