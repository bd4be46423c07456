#include "server/PostgresConnection.hpp"
#include "server/PostgresStorage.hpp"

#include <algorithm>
#include <numeric>

namespace zeroin::server {

PlayTicket PostgresStorage::CreateTicket(const std::string& ticketHash, const PlayTicket& ticket) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        auto stored = ticket;
        // One statement: the claim of the day's ranked attempt (the primary key lets one of two
        // concurrent first tickets in) and the ticket that carries its outcome.
        const auto r = c.Query(
            "WITH claim AS (INSERT INTO daily_attempts(day, player_id, first_ticket_expires_at) "
            "SELECT $5, $2, $6 WHERE $5 <> '' ON CONFLICT(day, player_id) DO NOTHING RETURNING 1) "
            "INSERT INTO play_tickets(ticket_hash, player_id, mode, seed, day, ranked, expires_at) "
            "SELECT $1, $2, $3, $4, $5, EXISTS(SELECT 1 FROM claim), $6 RETURNING ranked",
            {ticketHash, S(stored.playerId), stored.mode, S(stored.seed), stored.day, S(stored.expiresAt)});
        stored.ranked = r.Rows() == 1 && r.Text(0, 0) == "t";
        return stored;
    });
}

namespace {

SpentTicket SpendTicketIn(PostgresConnection& c, const std::string& ticketHash, std::int64_t playerId,
                          const std::string& mode, std::int64_t seed, std::int64_t now) {
    // The row lock makes a second concurrent spend re-read spent after the first commits.
    const auto r = c.Query("UPDATE play_tickets SET spent = TRUE WHERE ticket_hash = $1 AND NOT spent "
                           "AND expires_at > $2 AND player_id = $3 AND mode = $4 AND seed = $5 "
                           "RETURNING day, ranked, expires_at",
                           {ticketHash, S(now), S(playerId), mode, S(seed)});
    if (r.Rows() == 1) {
        return SpentTicket{TicketSpend::Spent,
                           PlayTicket{playerId, mode, seed, r.Int(0, 2), r.Text(0, 0), r.Text(0, 1) == "t"}};
    }
    const auto why =
        c.Query("SELECT spent, expires_at FROM play_tickets WHERE ticket_hash = $1", {ticketHash});
    if (why.Rows() == 0) {
        return SpentTicket{};
    }
    return SpentTicket{why.Text(0, 0) == "t"  ? TicketSpend::Used
                       : why.Int(0, 1) <= now ? TicketSpend::Expired
                                              : TicketSpend::OtherPlay,
                       {}};
}

} // namespace

SpentTicket PostgresStorage::SpendTicket(const std::string& ticketHash, std::int64_t playerId,
                                         const std::string& mode, std::int64_t seed, std::int64_t now) {
    return WithConnection(
        pool, [&](PostgresConnection& c) { return SpendTicketIn(c, ticketHash, playerId, mode, seed, now); });
}

std::vector<SpentTicket> PostgresStorage::SpendTickets(const std::vector<TicketSpendRequest>& requests) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        // In the tickets' order, so that two processes' batches lock shared rows in one order.
        std::vector<std::size_t> order(requests.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(),
                  [&](auto a, auto b) { return requests[a].ticketHash < requests[b].ticketHash; });
        return c.InTransaction([&] {
            std::vector<SpentTicket> spent(requests.size());
            for (const auto i : order) {
                const auto& r = requests[i];
                spent[i] = SpendTicketIn(c, r.ticketHash, r.playerId, r.mode, r.seed, r.now);
            }
            return spent;
        });
    });
}

std::int64_t PostgresStorage::DailySeed(const std::string& day, std::int64_t candidate) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        // The no-op update returns the row another process stored first.
        const auto r = c.Query("INSERT INTO daily_seeds(day, seed) VALUES($1, $2) "
                               "ON CONFLICT(day) DO UPDATE SET seed = daily_seeds.seed RETURNING seed",
                               {day, S(candidate)});
        return r.Int(0, 0);
    });
}

} // namespace zeroin::server
