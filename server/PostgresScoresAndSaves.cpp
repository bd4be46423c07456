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
// writer cannot each hold a row the other waits for. Answers whether the account is there and whether
// the score was kept.
constexpr const char* KeepBetterScore =
    "WITH owner AS (SELECT id FROM accounts WHERE id = $2 FOR KEY SHARE), "
    "kept AS (INSERT INTO scores(board, player_id, score, reached_at, version) "
    "SELECT $1, id, $3, $4, nextval('score_version') FROM owner "
    "ON CONFLICT(board, player_id) DO UPDATE SET score = excluded.score, "
    "reached_at = excluded.reached_at, version = excluded.version, writer = pg_current_xact_id() "
    "WHERE excluded.score > scores.score OR "
    "(excluded.score = scores.score AND excluded.reached_at < scores.reached_at) "
    "RETURNING 1) "
    "SELECT (SELECT COUNT(*) FROM owner), (SELECT COUNT(*) FROM kept)";

std::vector<PostgresConnection::Statement> SaveStatements(std::int64_t playerId, const std::string& key,
                                                          const std::string& data, std::int64_t now,
                                                          int keepVersions) {
    return {{InsertSave, {S(playerId), key, data, S(now)}},
            {PruneSaves, {S(playerId), key, S(keepVersions)}}};
}

PostgresConnection::Statement ScoreStatement(const std::string& board, std::int64_t playerId,
                                             std::int64_t score, std::int64_t now) {
    return {KeepBetterScore, {board, S(playerId), S(score), S(now)}};
}

bool SubmitScoreIn(PostgresConnection& c, const std::string& board, std::int64_t playerId, std::int64_t score,
                   std::int64_t now) {
    const auto statement = ScoreStatement(board, playerId, score, now);
    const auto r = c.Query(statement.sql, statement.values);
    if (r.Int(0, 0) == 0) {
        throw AccountGone("PostgreSQL: the account is gone");
    }
    return r.Int(0, 1) > 0;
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
            std::vector<WriteOutcome> outcomes(writes.size(), WriteOutcome::AccountGone);
            std::vector<PostgresConnection::Statement> statements;
            // A score's write and the statement that answers it.
            std::vector<std::pair<std::size_t, std::size_t>> scores;
            for (const auto i : LockOrder(writes)) {
                const auto& write = writes[i];
                if (!live.contains(write.playerId)) {
                    continue;
                }
                if (write.kind == BatchedWrite::Kind::Save) {
                    for (auto& statement : SaveStatements(write.playerId, write.key, write.data, write.now,
                                                          write.keepVersions)) {
                        statements.push_back(std::move(statement));
                    }
                    outcomes[i] = WriteOutcome::Saved;
                } else {
                    scores.emplace_back(i, statements.size());
                    statements.push_back(ScoreStatement(write.board, write.playerId, write.score, write.now));
                }
            }
            const auto results = c.Pipeline(statements);
            for (const auto& [write, statement] : scores) {
                outcomes[write] =
                    results[statement].Int(0, 1) > 0 ? WriteOutcome::NewBest : WriteOutcome::NotBest;
            }
            return outcomes;
        });
    });
    if (std::find(outcomes.begin(), outcomes.end(), WriteOutcome::NewBest) != outcomes.end()) {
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
                                  std::int64_t now) {
    const bool best = WithConnection(
        pool, [&](PostgresConnection& c) { return SubmitScoreIn(c, board, playerId, score, now); });
    if (best) {
        NotifyChange();
    }
    return best;
}

const char* const PostgresStorage::CatchUpStatement =
    "SELECT s.version, s.player_id, 0, s.score, s.reached_at, a.display_name, a.city, a.country "
    "FROM scores s JOIN accounts a ON a.id = s.player_id WHERE s.board = $1 AND s.writer >= $2::xid8 "
    "UNION ALL SELECT version, player_id, 1, 0, 0, '', '', '' FROM score_removals "
    "WHERE board = $1 AND writer >= $2::xid8 "
    "UNION ALL SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint, 0, 2, 0, 0, '', '', '' "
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
                                               r.Text(i, 5), r.Text(i, 6), r.Text(i, 7)});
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

} // namespace zeroin::server
