#include "server/GatedStorage.hpp"

namespace zeroin::server {

std::optional<std::int64_t> GatedStorage::CreateAccount(const std::string& email,
                                                        const std::string& passwordHash,
                                                        const std::string& displayName, std::int64_t now) {
    const auto pass = gate.Enter();
    return inner.CreateAccount(email, passwordHash, displayName, now);
}

void GatedStorage::DeleteAccount(std::int64_t playerId, std::int64_t now) {
    const auto pass = gate.Enter();
    inner.DeleteAccount(playerId, now);
}

void GatedStorage::CreateSession(const std::string& tokenHash, std::int64_t playerId,
                                 std::int64_t expiresAt) {
    const auto pass = gate.Enter();
    inner.CreateSession(tokenHash, playerId, expiresAt);
}

void GatedStorage::DeleteSession(const std::string& tokenHash, std::int64_t now) {
    const auto pass = gate.Enter();
    inner.DeleteSession(tokenHash, now);
}

void GatedStorage::SaveData(std::int64_t playerId, const std::string& key, const std::string& data,
                            std::int64_t now, int keepVersions) {
    const auto pass = gate.Enter();
    inner.SaveData(playerId, key, data, now, keepVersions);
}

bool GatedStorage::FailSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                   std::int64_t lockedUntil) {
    const auto pass = gate.Enter();
    return inner.FailSignInCheck(attempt, subjects, lockedUntil);
}

void GatedStorage::LiftLockout(const std::string& subject) {
    const auto pass = gate.Enter();
    inner.LiftLockout(subject);
}

bool GatedStorage::SubmitScore(const std::string& board, std::int64_t playerId, std::int64_t score,
                               std::int64_t now, const std::string& play) {
    const auto pass = gate.Enter();
    return inner.SubmitScore(board, playerId, score, now, play);
}

bool GatedStorage::RemoveScore(const BoardPeriod& where, std::int64_t playerId) {
    const auto pass = gate.Enter();
    return inner.RemoveScore(where, playerId);
}

std::vector<WriteOutcome> GatedStorage::WriteBatch(const std::vector<BatchedWrite>& writes) {
    const auto pass = gate.Enter();
    return inner.WriteBatch(writes);
}

PlayTicket GatedStorage::CreateTicket(const std::string& ticketHash, const PlayTicket& ticket) {
    const auto pass = gate.Enter();
    return inner.CreateTicket(ticketHash, ticket);
}

SpentTicket GatedStorage::SpendTicket(const std::string& ticketHash, std::int64_t playerId,
                                      const std::string& mode, std::int64_t seed, std::int64_t now) {
    const auto pass = gate.Enter();
    return inner.SpendTicket(ticketHash, playerId, mode, seed, now);
}

std::vector<SpentTicket> GatedStorage::SpendTickets(const std::vector<TicketSpendRequest>& requests) {
    const auto pass = gate.Enter();
    return inner.SpendTickets(requests);
}

std::int64_t GatedStorage::DailySeed(const std::string& day, std::int64_t candidate) {
    const auto pass = gate.Enter();
    return inner.DailySeed(day, candidate);
}

} // namespace zeroin::server
