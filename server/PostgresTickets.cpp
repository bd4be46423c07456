#include "server/PostgresConnection.hpp"
#include "server/PostgresStorage.hpp"

#include <algorithm>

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

// The row lock makes a second concurrent spend re-read spent after the first commits.
constexpr const char* SpendStatement =
    "UPDATE play_tickets SET spent = TRUE WHERE ticket_hash = $1 AND NOT spent AND expires_at > $2 "
    "AND player_id = $3 AND mode = $4 AND seed = $5 RETURNING day, ranked, expires_at";

PostgresConnection::Statement SpendOf(const TicketSpendRequest& r) {
    return {SpendStatement, {r.ticketHash, S(r.now), S(r.playerId), r.mode, S(r.seed)}};
}

SpentTicket SpentOf(const TicketSpendRequest& r, const PostgresResult& spend) {
    return SpentTicket{TicketSpend::Spent, PlayTicket{r.playerId, r.mode, r.seed, spend.Int(0, 2),
                                                      spend.Text(0, 0), spend.Text(0, 1) == "t"}};
}

// Why a spend that changed no row could not spend its ticket.
SpentTicket WhyNotSpent(PostgresConnection& c, const TicketSpendRequest& r) {
    const auto why =
        c.Query("SELECT spent, expires_at FROM play_tickets WHERE ticket_hash = $1", {r.ticketHash});
    if (why.Rows() == 0) {
        return SpentTicket{};
    }
    return SpentTicket{why.Text(0, 0) == "t"    ? TicketSpend::Used
                       : why.Int(0, 1) <= r.now ? TicketSpend::Expired
                                                : TicketSpend::OtherPlay,
                       {}};
}

} // namespace

std::vector<SpentTicket> SpendTicketsIn(PostgresConnection& c,
                                        const std::vector<const TicketSpendRequest*>& requests) {
    // In the tickets' order, so that two transactions lock shared rows in one order; one ticket's
    // spends in the requests' order, so the first of them wins.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (requests[i]) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return requests[a]->ticketHash < requests[b]->ticketHash; });
    std::vector<PostgresConnection::Statement> statements;
    statements.reserve(order.size());
    for (const auto i : order) {
        statements.push_back(SpendOf(*requests[i]));
    }
    const auto results = c.Pipeline(statements);
    std::vector<SpentTicket> spent(requests.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto& r = *requests[order[k]];
        spent[order[k]] = results[k].Rows() == 1 ? SpentOf(r, results[k]) : WhyNotSpent(c, r);
    }
    return spent;
}

SpentTicket PostgresStorage::SpendTicket(const std::string& ticketHash, std::int64_t playerId,
                                         const std::string& mode, std::int64_t seed, std::int64_t now) {
    const TicketSpendRequest request{ticketHash, playerId, mode, seed, now};
    return WithConnection(pool, [&](PostgresConnection& c) {
        const auto spend = c.Query(SpendStatement, SpendOf(request).values);
        return spend.Rows() == 1 ? SpentOf(request, spend) : WhyNotSpent(c, request);
    });
}

std::vector<SpentTicket> PostgresStorage::SpendTickets(const std::vector<TicketSpendRequest>& requests) {
    std::vector<const TicketSpendRequest*> all;
    all.reserve(requests.size());
    for (const auto& r : requests) {
        all.push_back(&r);
    }
    return WithConnection(
        pool, [&](PostgresConnection& c) { return c.InTransaction([&] { return SpendTicketsIn(c, all); }); });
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
