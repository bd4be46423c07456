#include "server/SqliteConnection.hpp"
#include "server/SqliteStorage.hpp"

namespace zeroin::server {

PlayTicket SqliteStorage::CreateTicket(const std::string& ticketHash, const PlayTicket& ticket) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        auto stored = ticket;
        stored.ranked = false;
        if (!ticket.day.empty()) {
            // The write lock is held from BEGIN IMMEDIATE: two first tickets of a day cannot both win.
            c->Run("INSERT INTO daily_attempts(day, player_id, first_ticket_expires_at) VALUES(?, ?, ?) "
                   "ON CONFLICT(day, player_id) DO NOTHING",
                   {ticket.day, ticket.playerId, ticket.expiresAt});
            stored.ranked = c->Changes() == 1;
        }
        c->Run("INSERT INTO play_tickets(ticket_hash, player_id, mode, seed, day, ranked, expires_at) "
               "VALUES(?, ?, ?, ?, ?, ?, ?)",
               {ticketHash, stored.playerId, stored.mode, stored.seed, stored.day,
                std::int64_t{stored.ranked ? 1 : 0}, stored.expiresAt});
        return stored;
    });
}

SpentTicket SpendTicketIn(SqliteConnection& c, const TicketSpendRequest& r) {
    SpentTicket spent;
    c.Query("UPDATE play_tickets SET spent = 1 WHERE ticket_hash = ? AND spent = 0 AND expires_at > ? "
            "AND player_id = ? AND mode = ? AND seed = ? RETURNING day, ranked, expires_at",
            {r.ticketHash, r.now, r.playerId, r.mode, r.seed}, [&](sqlite3_stmt* s) {
                spent = {TicketSpend::Spent,
                         PlayTicket{r.playerId, r.mode, r.seed, sqlite3_column_int64(s, 2), Text(s, 0),
                                    sqlite3_column_int64(s, 1) != 0}};
            });
    if (spent.outcome == TicketSpend::Spent) {
        return spent;
    }
    c.Query("SELECT spent, expires_at FROM play_tickets WHERE ticket_hash = ?", {r.ticketHash},
            [&](sqlite3_stmt* s) {
                spent.outcome = sqlite3_column_int64(s, 0) != 0       ? TicketSpend::Used
                                : sqlite3_column_int64(s, 1) <= r.now ? TicketSpend::Expired
                                                                      : TicketSpend::OtherPlay;
            });
    return spent;
}

SpentTicket SqliteStorage::SpendTicket(const std::string& ticketHash, std::int64_t playerId,
                                       const std::string& mode, std::int64_t seed, std::int64_t now) {
    auto c = pool.Acquire();
    return SpendTicketIn(*c, TicketSpendRequest{ticketHash, playerId, mode, seed, now});
}

std::vector<SpentTicket> SqliteStorage::SpendTickets(const std::vector<TicketSpendRequest>& requests) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        std::vector<SpentTicket> spent;
        spent.reserve(requests.size());
        for (const auto& r : requests) {
            spent.push_back(SpendTicketIn(*c, r));
        }
        return spent;
    });
}

std::int64_t SqliteStorage::DailySeed(const std::string& day, std::int64_t candidate) {
    auto c = pool.Acquire();
    std::int64_t seed = candidate;
    c->Query("INSERT INTO daily_seeds(day, seed) VALUES(?, ?) ON CONFLICT(day) DO UPDATE SET seed = seed "
             "RETURNING seed",
             {day, candidate}, [&](sqlite3_stmt* s) { seed = sqlite3_column_int64(s, 0); });
    return seed;
}

} // namespace zeroin::server
