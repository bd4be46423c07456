#include "server/PostgresConnection.hpp"
#include "server/PostgresStorage.hpp"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <unordered_set>

namespace zeroin::server {

namespace {

constexpr const char* InsertSave =
    "INSERT INTO player_data(player_id, key, data, saved_at) VALUES($1, $2, $3, $4)";
constexpr const char* PruneSaves =
    "DELETE FROM player_data WHERE player_id = $1 AND key = $2 AND id NOT IN "
    "(SELECT id FROM player_data WHERE player_id = $1 AND key = $2 ORDER BY id DESC LIMIT $3)";
// Keeps the better of the stored row and the offered one in one statement: the comparison runs on the
// row as locked, so two transactions offering scores for the same player cannot both win. The account's
// row is locked first, as every write of a player does and as a deletion does, so a deletion and a
// writer cannot each hold a row the other waits for; the row itself is locked (held) before it is written,
// so that the record it held is read as it is replaced. The row takes the record the write's first
// statement kept ($5 true), or none. Answers whether the account is there, whether the score was kept
// and which record the row held before (0 for none).
// FIXME: a row another process inserts at the same moment is read as absent here: the record it held
// is then left in plays, unreferenced.
constexpr const char* KeepBetterScore =
    "WITH owner AS (SELECT id FROM accounts WHERE id = $2 FOR KEY SHARE), "
    "held AS (SELECT s.play_id FROM owner JOIN scores s ON s.board = $1 AND s.player_id = owner.id "
    "FOR UPDATE OF s), "
    "kept AS (INSERT INTO scores(board, player_id, score, reached_at, version, play_id) "
    "SELECT $1, id, $3, $4, nextval('score_version'), "
    "CASE WHEN $5::boolean THEN currval('plays_id_seq') END FROM owner "
    "WHERE (SELECT COUNT(*) FROM held) >= 0 "
    "ON CONFLICT(board, player_id) DO UPDATE SET score = excluded.score, "
    "reached_at = excluded.reached_at, version = excluded.version, play_id = excluded.play_id, "
    "writer = pg_current_xact_id() "
    "WHERE excluded.score > scores.score OR "
    "(excluded.score = scores.score AND excluded.reached_at < scores.reached_at) "
    "RETURNING 1) "
    "SELECT (SELECT COUNT(*) FROM owner), (SELECT COUNT(*) FROM kept), "
    "COALESCE((SELECT play_id FROM held), 0)";
// A submission's record, kept once for every row it reaches.
constexpr const char* InsertPlay = "INSERT INTO plays(play) VALUES($1) RETURNING id";
constexpr const char* DropUnreferencedPlays =
    "DELETE FROM plays p WHERE p.id = ANY($1::bigint[]) "
    "AND NOT EXISTS (SELECT 1 FROM scores s WHERE s.play_id = p.id)";

std::vector<PostgresConnection::Statement> SaveStatements(std::int64_t playerId, const std::string& key,
                                                          const std::string& data, std::int64_t now,
                                                          int keepVersions) {
    return {{InsertSave, {S(playerId), key, data, S(now)}},
            {PruneSaves, {S(playerId), key, S(keepVersions)}}};
}

// The record's statement (when there is one), then one per period of the board that holds now, widest
// first.
std::vector<PostgresConnection::Statement> ScoreStatements(const std::vector<BoardPeriod>& periods,
                                                           std::int64_t playerId, std::int64_t score,
                                                           std::int64_t now, const std::string& play) {
    std::vector<PostgresConnection::Statement> statements;
    statements.reserve(periods.size() + 1);
    if (!play.empty()) {
        statements.push_back({InsertPlay, {play}});
    }
    for (const auto& period : periods) {
        statements.push_back(
            {KeepBetterScore,
             {StoredBoardName(period), S(playerId), S(score), S(now), play.empty() ? "false" : "true"}});
    }
    return statements;
}

// Where a score's statements start in a pipeline's results.
struct ScoreAt {
    std::size_t write = 0;
    std::vector<BoardPeriod> periods;
    std::size_t first = 0;
    bool play = false;
};

// The outcome of a score from the results of its statements; adds the records it left unreferenced
// (those its rows held before, or its own when it reached no row) to `drop`.
WriteOutcome ScoreOutcome(const ScoreAt& at, const std::vector<PostgresResult>& results,
                          std::vector<std::int64_t>& drop) {
    const auto periodsFrom = at.first + (at.play ? 1 : 0);
    std::vector<bool> improved;
    improved.reserve(at.periods.size());
    for (std::size_t i = 0; i < at.periods.size(); ++i) {
        const auto& r = results[periodsFrom + i];
        improved.push_back(r.Int(0, 1) > 0);
        if (improved.back() && r.Int(0, 2) != 0) {
            drop.push_back(r.Int(0, 2));
        }
    }
    if (at.play && std::find(improved.begin(), improved.end(), true) == improved.end()) {
        drop.push_back(results[at.first].Int(0, 0));
    }
    return OutcomeOf(at.periods, improved);
}

void DropPlays(PostgresConnection& c, std::vector<std::int64_t> ids) {
    if (ids.empty()) {
        return;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    c.Query(DropUnreferencedPlays, {BigintArray(ids)});
}

WriteOutcome SubmitScoreIn(PostgresConnection& c, const std::string& board, std::int64_t playerId,
                           std::int64_t score, std::int64_t now, const std::string& play) {
    ScoreAt at{0, CurrentPeriods(board, now), 0, !play.empty()};
    return c.InTransaction([&] {
        const auto results = c.Pipeline(ScoreStatements(at.periods, playerId, score, now, play));
        if (results[at.play ? 1 : 0].Int(0, 0) == 0) {
            throw AccountGone("PostgreSQL: the account is gone");
        }
        std::vector<std::int64_t> drop;
        const auto outcome = ScoreOutcome(at, results, drop);
        DropPlays(c, std::move(drop));
        return outcome;
    });
}

KeptPlay KeptPlayOfRow(const PostgresResult& r, int row) {
    // Columns: board, player_id, score, reached_at, play.
    auto where = ParseStoredBoardName(r.Text(row, 0));
    return KeptPlay{where ? std::move(*where) : BoardPeriod{r.Text(row, 0), Period::All, 0}, r.Int(row, 1),
                    r.Int(row, 2), r.Int(row, 3), r.Text(row, 4)};
}

// Locks the accounts of the batch's players for key share, in one order, and answers those that exist:
// their writes cannot fail on their key now, and a deletion of one waits for the commit.
std::unordered_set<std::int64_t> LockLiveAccounts(PostgresConnection& c,
                                                  const std::vector<BatchedWrite>& writes) {
    std::vector<std::int64_t> ids;
    ids.reserve(writes.size());
    for (const auto& write : writes) {
        ids.push_back(write.playerId);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const auto r = c.Query("SELECT id FROM accounts WHERE id = ANY($1::bigint[]) ORDER BY id FOR KEY SHARE",
                           {BigintArray(ids)});
    std::unordered_set<std::int64_t> live;
    for (int i = 0; i < r.Rows(); ++i) {
        live.insert(r.Int(i, 0));
    }
    return live;
}

// The order a batch writes in: by player, then by what is written, the batch's own order kept among
// equals (a player's later save stays the later one). Every committer taking rows in this one order means
// two batches cannot each wait for a row the other holds; PostgreSQL would abort one of them.
std::vector<std::size_t> LockOrder(const std::vector<BatchedWrite>& writes) {
    std::vector<std::size_t> order(writes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto key = [&](std::size_t i) {
        const auto& w = writes[i];
        return std::tie(w.playerId, w.kind, w.kind == BatchedWrite::Kind::Save ? w.key : w.board);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    return order;
}

// Spends the tickets of the batch's scores (of live players) before any score is written: the outcome
// of each write whose ticket could not be spent, which then writes nothing.
std::vector<std::optional<WriteOutcome>> SpendBatchTickets(PostgresConnection& c,
                                                           const std::vector<BatchedWrite>& writes,
                                                           const std::unordered_set<std::int64_t>& live) {
    std::vector<const TicketSpendRequest*> requests(writes.size(), nullptr);
    bool any = false;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].ticket && live.contains(writes[i].playerId)) {
            requests[i] = &*writes[i].ticket;
            any = true;
        }
    }
    std::vector<std::optional<WriteOutcome>> refused(writes.size());
    if (!any) {
        return refused;
    }
    const auto spent = SpendTicketsIn(c, requests);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (requests[i] && spent[i].outcome != TicketSpend::Spent) {
            refused[i] = RefusedSpend(spent[i].outcome);
        }
    }
    return refused;
}

} // namespace

void PostgresStorage::SaveData(std::int64_t playerId, const std::string& key, const std::string& data,
                               std::int64_t now, int keepVersions) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.InTransaction([&] { c.Pipeline(SaveStatements(playerId, key, data, now, keepVersions)); });
    });
}

std::vector<WriteOutcome> PostgresStorage::WriteBatch(const std::vector<BatchedWrite>& writes) {
    auto outcomes = WithConnection(pool, [&](PostgresConnection& c) {
        return c.InTransaction([&] {
            const auto live = LockLiveAccounts(c, writes);
            const auto refused = SpendBatchTickets(c, writes, live);
            std::vector<WriteOutcome> outcomes(writes.size(), WriteOutcome::AccountGone);
            std::vector<PostgresConnection::Statement> statements;
            std::vector<ScoreAt> scores;
            for (const auto i : LockOrder(writes)) {
                const auto& write = writes[i];
                if (!live.contains(write.playerId)) {
                    continue;
                }
                if (refused[i]) {
                    outcomes[i] = *refused[i];
                    continue;
                }
                if (write.kind == BatchedWrite::Kind::Save) {
                    for (auto& statement : SaveStatements(write.playerId, write.key, write.data, write.now,
                                                          write.keepVersions)) {
                        statements.push_back(std::move(statement));
                    }
                    outcomes[i] = WriteOutcome::Saved;
                } else {
                    ScoreAt at{i, CurrentPeriods(write.board, write.now), statements.size(),
                               !write.play.empty()};
                    for (auto& statement :
                         ScoreStatements(at.periods, write.playerId, write.score, write.now, write.play)) {
                        statements.push_back(std::move(statement));
                    }
                    scores.push_back(std::move(at));
                }
            }
            const auto results = c.Pipeline(statements);
            std::vector<std::int64_t> drop;
            for (const auto& at : scores) {
                outcomes[at.write] = ScoreOutcome(at, results, drop);
            }
            DropPlays(c, std::move(drop));
            return outcomes;
        });
    });
    if (std::any_of(outcomes.begin(), outcomes.end(), ImprovedAny)) {
        NotifyChange();
    }
    return outcomes;
}

std::optional<std::string> PostgresStorage::LoadData(std::int64_t playerId, const std::string& key) {
    return WithConnection(pool, [&](PostgresConnection& c) -> std::optional<std::string> {
        const auto r = c.Query("SELECT data FROM player_data WHERE player_id = $1 AND key = $2 "
                               "ORDER BY id DESC LIMIT 1",
                               {S(playerId), key});
        if (r.Rows() == 0) {
            return std::nullopt;
        }
        return r.Text(0, 0);
    });
}

std::vector<DataVersion> PostgresStorage::DataVersions(std::int64_t playerId, const std::string& key) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        const auto r = c.Query("SELECT id, saved_at, data FROM player_data WHERE player_id = $1 AND key = $2 "
                               "ORDER BY id DESC",
                               {S(playerId), key});
        std::vector<DataVersion> versions;
        versions.reserve(static_cast<std::size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) {
            versions.push_back(DataVersion{r.Int(i, 0), r.Int(i, 1), r.Text(i, 2)});
        }
        return versions;
    });
}

bool PostgresStorage::SubmitScore(const std::string& board, std::int64_t playerId, std::int64_t score,
                                  std::int64_t now, const std::string& play) {
    const auto outcome = WithConnection(
        pool, [&](PostgresConnection& c) { return SubmitScoreIn(c, board, playerId, score, now, play); });
    if (outcome != WriteOutcome::NotBest) {
        NotifyChange();
    }
    return outcome == WriteOutcome::NewBest;
}

const char* const PostgresStorage::CatchUpStatement =
    "SELECT s.version, s.player_id, 0, s.score, s.reached_at, a.display_name, a.city, a.country, FALSE "
    "FROM scores s JOIN accounts a ON a.id = s.player_id WHERE s.board = $1 AND s.writer >= $2::xid8 "
    "UNION ALL SELECT version, player_id, 1, 0, 0, '', '', '', row_only FROM score_removals "
    "WHERE board = $1 AND writer >= $2::xid8 "
    "UNION ALL SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint, 0, 2, 0, 0, '', '', '', FALSE "
    "ORDER BY 1";

// No lock orders the writers of different players: a catch-up reads the rows whose writing transaction
// (the `writer` column) was not yet finished when the previous catch-up's snapshot was taken, that is
// at or above that snapshot's xmin, and applies them over what it has. A transaction that stays open
// anywhere in the cluster holds xmin back, and the catch-ups then read more rows again, no wrong ones.
ScoreChanges PostgresStorage::ScoreChangesSince(const std::string& board, std::int64_t mark) {
    // One statement, so the rows and the xmin come from one snapshot; the row of kind 2 carries the xmin.
    return WithConnection(pool, [&](PostgresConnection& c) {
        const auto r = c.Query(CatchUpStatement, {board, S(mark)});
        ScoreChanges read{mark, {}};
        read.changes.reserve(static_cast<std::size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) {
            const auto kind = r.Int(i, 2);
            if (kind == 2) {
                read.mark = r.Int(i, 0);
                continue;
            }
            read.changes.push_back(ScoreChange{r.Int(i, 0), r.Int(i, 1), kind == 1, r.Int(i, 3), r.Int(i, 4),
                                               r.Text(i, 5), r.Text(i, 6), r.Text(i, 7),
                                               r.Text(i, 8) == "t"});
        }
        return read;
    });
}

std::int64_t PostgresStorage::CountBetter(const std::string& board, std::int64_t score,
                                          std::int64_t reachedAt, std::int64_t playerId) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        return c
            .Query("SELECT COUNT(*) FROM scores WHERE board = $1 AND (score > $2 OR (score = $2 AND "
                   "(reached_at < $3 OR (reached_at = $3 AND player_id < $4))))",
                   {board, S(score), S(reachedAt), S(playerId)})
            .Int(0, 0);
    });
}

std::optional<KeptPlay> PostgresStorage::KeptPlayOf(const BoardPeriod& where, std::int64_t playerId) {
    return WithConnection(pool, [&](PostgresConnection& c) -> std::optional<KeptPlay> {
        const auto r = c.Query("SELECT s.board, s.player_id, s.score, s.reached_at, p.play FROM scores s "
                               "JOIN plays p ON p.id = s.play_id WHERE s.board = $1 AND s.player_id = $2",
                               {StoredBoardName(where), S(playerId)});
        if (r.Rows() == 0) {
            return std::nullopt;
        }
        return KeptPlayOfRow(r, 0);
    });
}

std::vector<KeptPlay> PostgresStorage::KeptPlaysAfter(const std::string& storedBoard, std::int64_t playerId,
                                                      std::size_t limit) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        const auto r = c.Query("SELECT s.board, s.player_id, s.score, s.reached_at, p.play FROM scores s "
                               "JOIN plays p ON p.id = s.play_id WHERE (s.board, s.player_id) > ($1, $2) "
                               "ORDER BY s.board, s.player_id LIMIT $3",
                               {storedBoard, S(playerId), S(static_cast<std::int64_t>(limit))});
        std::vector<KeptPlay> page;
        page.reserve(static_cast<std::size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) {
            page.push_back(KeptPlayOfRow(r, i));
        }
        return page;
    });
}

bool PostgresStorage::RemoveScore(const BoardPeriod& where, std::int64_t playerId) {
    const bool removed = WithConnection(pool, [&](PostgresConnection& c) {
        return c.InTransaction([&] {
            const auto r =
                c.Query("WITH gone AS (DELETE FROM scores WHERE board = $1 AND player_id = $2 "
                        "RETURNING board, player_id, play_id), "
                        "removal AS (INSERT INTO score_removals(version, board, player_id, row_only) "
                        "SELECT nextval('score_version'), board, player_id, TRUE FROM gone) "
                        "SELECT COALESCE(play_id, 0) FROM gone",
                        {StoredBoardName(where), S(playerId)});
            if (r.Rows() > 0 && r.Int(0, 0) != 0) {
                DropPlays(c, {r.Int(0, 0)});
            }
            return r.Rows() > 0;
        });
    });
    if (removed) {
        NotifyChange();
    }
    return removed;
}

} // namespace zeroin::server
