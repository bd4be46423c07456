#include "server/RankIndex.hpp"
#include "server/SqliteConnection.hpp"
#include "server/SqliteStorage.hpp"

namespace zeroin::server {

namespace {

void SaveDataIn(SqliteConnection& c, std::int64_t playerId, const std::string& key, const std::string& data,
                std::int64_t now, int keepVersions) {
    c.Run("INSERT INTO player_data(player_id, key, data, saved_at) VALUES(?, ?, ?, ?)",
          {playerId, key, data, now});
    c.Run("DELETE FROM player_data WHERE player_id = ? AND key = ? AND id NOT IN "
          "(SELECT id FROM player_data WHERE player_id = ? AND key = ? ORDER BY id DESC LIMIT ?)",
          {playerId, key, playerId, key, static_cast<std::int64_t>(keepVersions)});
}

bool SubmitScoreIn(SqliteConnection& c, const std::string& board, std::int64_t playerId, std::int64_t score,
                   std::int64_t now) {
    std::optional<RankKey> stored;
    c.Query("SELECT score, reached_at FROM scores WHERE board = ? AND player_id = ?", {board, playerId},
            [&](sqlite3_stmt* s) {
                stored = RankKey{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), playerId};
            });
    const RankKey offered{score, now, playerId};
    if (stored && !RanksBefore(offered, *stored)) {
        return false;
    }
    c.Run("INSERT INTO scores(board, player_id, score, reached_at, version) VALUES(?, ?, ?, ?, ?) "
          "ON CONFLICT(board, player_id) DO UPDATE SET score = excluded.score, "
          "reached_at = excluded.reached_at, version = excluded.version",
          {board, playerId, score, now, NextVersion(c)});
    return true;
}

} // namespace

void SqliteStorage::SaveData(std::int64_t playerId, const std::string& key, const std::string& data,
                             std::int64_t now, int keepVersions) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] { SaveDataIn(*c, playerId, key, data, now, keepVersions); });
}

std::vector<WriteOutcome> SqliteStorage::WriteBatch(const std::vector<BatchedWrite>& writes) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        std::vector<WriteOutcome> outcomes;
        outcomes.reserve(writes.size());
        for (const auto& write : writes) {
            c->Exec("SAVEPOINT write");
            try {
                if (write.kind == BatchedWrite::Kind::Save) {
                    SaveDataIn(*c, write.playerId, write.key, write.data, write.now, write.keepVersions);
                    outcomes.push_back(WriteOutcome::Saved);
                } else {
                    const bool best = SubmitScoreIn(*c, write.board, write.playerId, write.score, write.now);
                    outcomes.push_back(best ? WriteOutcome::NewBest : WriteOutcome::NotBest);
                }
            } catch (const AccountGone&) {
                c->Exec("ROLLBACK TO write");
                outcomes.push_back(WriteOutcome::AccountGone);
            }
            c->Exec("RELEASE write");
        }
        return outcomes;
    });
}

std::optional<std::string> SqliteStorage::LoadData(std::int64_t playerId, const std::string& key) {
    auto c = pool.Acquire();
    std::optional<std::string> data;
    c->Query("SELECT data FROM player_data WHERE player_id = ? AND key = ? ORDER BY id DESC LIMIT 1",
             {playerId, key}, [&](sqlite3_stmt* s) { data = Text(s, 0); });
    return data;
}

std::vector<DataVersion> SqliteStorage::DataVersions(std::int64_t playerId, const std::string& key) {
    auto c = pool.Acquire();
    std::vector<DataVersion> versions;
    c->Query("SELECT id, saved_at, data FROM player_data WHERE player_id = ? AND key = ? ORDER BY id DESC",
             {playerId, key}, [&](sqlite3_stmt* s) {
                 versions.push_back(
                     DataVersion{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), Text(s, 2)});
             });
    return versions;
}

bool SqliteStorage::SubmitScore(const std::string& board, std::int64_t playerId, std::int64_t score,
                                std::int64_t now) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] { return SubmitScoreIn(*c, board, playerId, score, now); });
}

ScoreChanges SqliteStorage::ScoreChangesSince(const std::string& board, std::int64_t mark) {
    // Writers exclude each other here, so versions commit in the order they are drawn: the highest one
    // read is where the next catch-up starts.
    auto c = pool.Acquire();
    ScoreChanges read{mark, {}};
    c->Query("SELECT s.version, s.player_id, 0, s.score, s.reached_at, a.display_name, a.city, a.country "
             "FROM scores s JOIN accounts a ON a.id = s.player_id WHERE s.board = ? AND s.version > ? "
             "UNION ALL SELECT version, player_id, 1, 0, 0, '', '', '' FROM score_removals "
             "WHERE board = ? AND version > ? ORDER BY 1",
             {board, mark, board, mark}, [&](sqlite3_stmt* s) {
                 read.changes.push_back(ScoreChange{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                                                    sqlite3_column_int64(s, 2) != 0,
                                                    sqlite3_column_int64(s, 3), sqlite3_column_int64(s, 4),
                                                    Text(s, 5), Text(s, 6), Text(s, 7)});
                 read.mark = read.changes.back().version;
             });
    return read;
}

std::int64_t SqliteStorage::CountBetter(const std::string& board, std::int64_t score, std::int64_t reachedAt,
                                        std::int64_t playerId) {
    auto c = pool.Acquire();
    std::int64_t count = 0;
    c->Query("SELECT COUNT(*) FROM scores WHERE board = ? AND (score > ? OR (score = ? AND "
             "(reached_at < ? OR (reached_at = ? AND player_id < ?))))",
             {board, score, score, reachedAt, reachedAt, playerId},
             [&](sqlite3_stmt* s) { count = sqlite3_column_int64(s, 0); });
    return count;
}

} // namespace zeroin::server
