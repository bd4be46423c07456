#include "server/RankIndex.hpp"
#include "server/SqliteConnection.hpp"
#include "server/SqliteStorage.hpp"

#include <algorithm>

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

// The record of one submission, kept once for all the rows it reaches, and the records the rows it
// reached held before.
struct PlayOfWrite {
    const std::string& text;
    // The stored names of the board's periods that hold the write's time.
    std::vector<std::string> current;
    std::int64_t id = 0;
    std::vector<std::int64_t> replaced;
};

// Whether only rows of the current periods name the record. A row the write improves names `held`
// with the key `held` was written with, so every such row improves too: `held` can take the new text
// in place (one page rewritten, no row inserted or deleted, no index touched).
bool OnlyCurrentRowsName(SqliteConnection& c, std::int64_t held, const std::vector<std::string>& current) {
    bool only = true;
    c.Query("SELECT board FROM scores WHERE play_id = ?", {held}, [&](sqlite3_stmt* s) {
        only = only && std::find(current.begin(), current.end(), Text(s, 0)) != current.end();
    });
    return only;
}

// The id of the write's record, kept when the first row it improves (the widest) is written.
void KeepPlayIn(SqliteConnection& c, PlayOfWrite& play, std::int64_t held) {
    if (held != 0 && OnlyCurrentRowsName(c, held, play.current)) {
        c.Run("UPDATE plays SET play = ? WHERE id = ?", {play.text, held});
        play.id = held;
        return;
    }
    c.Query("INSERT INTO plays(play) VALUES(?) RETURNING id", {play.text},
            [&](sqlite3_stmt* s) { play.id = sqlite3_column_int64(s, 0); });
}

bool KeepBetterIn(SqliteConnection& c, const std::string& board, std::int64_t playerId, std::int64_t score,
                  std::int64_t now, PlayOfWrite& play) {
    std::optional<RankKey> stored;
    std::int64_t held = 0;
    c.Query("SELECT score, reached_at, play_id FROM scores WHERE board = ? AND player_id = ?",
            {board, playerId}, [&](sqlite3_stmt* s) {
                stored = RankKey{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), playerId};
                held = sqlite3_column_int64(s, 2);
            });
    const RankKey offered{score, now, playerId};
    if (stored && !RanksBefore(offered, *stored)) {
        return false;
    }
    if (!play.text.empty() && play.id == 0) {
        KeepPlayIn(c, play, held);
    }
    if (held != 0 && held != play.id) {
        play.replaced.push_back(held);
    }
    c.Run("INSERT INTO scores(board, player_id, score, reached_at, version, play_id) "
          "VALUES(?, ?, ?, ?, ?, NULLIF(?, 0)) "
          "ON CONFLICT(board, player_id) DO UPDATE SET score = excluded.score, "
          "reached_at = excluded.reached_at, version = excluded.version, play_id = excluded.play_id",
          {board, playerId, score, now, NextVersion(c), play.id});
    return true;
}

// Drops the records that no row references any more.
void DropUnreferencedPlays(SqliteConnection& c, const std::vector<std::int64_t>& ids) {
    for (const auto id : ids) {
        c.Run("DELETE FROM plays WHERE id = ? AND NOT EXISTS (SELECT 1 FROM scores WHERE play_id = ?)",
              {id, id});
    }
}

// The score in each period of the board that holds now.
WriteOutcome SubmitScoreIn(SqliteConnection& c, const std::string& board, std::int64_t playerId,
                           std::int64_t score, std::int64_t now, const std::string& play) {
    const auto periods = CurrentPeriods(board, now);
    std::vector<bool> improved;
    improved.reserve(periods.size());
    PlayOfWrite kept{play, {}, 0, {}};
    for (const auto& period : periods) {
        kept.current.push_back(StoredBoardName(period));
    }
    for (const auto& name : kept.current) {
        improved.push_back(KeepBetterIn(c, name, playerId, score, now, kept));
    }
    DropUnreferencedPlays(c, kept.replaced);
    return OutcomeOf(periods, improved);
}

KeptPlay KeptPlayOfRow(sqlite3_stmt* s) {
    // Columns: board, player_id, score, reached_at, play.
    auto where = ParseStoredBoardName(Text(s, 0));
    return KeptPlay{where ? std::move(*where) : BoardPeriod{Text(s, 0), Period::All, 0},
                    sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3),
                    Text(s, 4)};
}

} // namespace

void SqliteStorage::SaveData(std::int64_t playerId, const std::string& key, const std::string& data,
                             std::int64_t now, int keepVersions) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] { SaveDataIn(*c, playerId, key, data, now, keepVersions); });
}

namespace {

// One write of a batch, in its savepoint: a ticket that cannot be spent leaves nothing to roll back.
WriteOutcome WriteOneIn(SqliteConnection& c, const BatchedWrite& write) {
    if (write.kind == BatchedWrite::Kind::Save) {
        SaveDataIn(c, write.playerId, write.key, write.data, write.now, write.keepVersions);
        return WriteOutcome::Saved;
    }
    if (write.ticket) {
        const auto spent = SpendTicketIn(c, *write.ticket);
        if (spent.outcome != TicketSpend::Spent) {
            return RefusedSpend(spent.outcome);
        }
    }
    return SubmitScoreIn(c, write.board, write.playerId, write.score, write.now, write.play);
}

} // namespace

std::vector<WriteOutcome> SqliteStorage::WriteBatch(const std::vector<BatchedWrite>& writes) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        std::vector<WriteOutcome> outcomes;
        outcomes.reserve(writes.size());
        for (const auto& write : writes) {
            c->Exec("SAVEPOINT write");
            try {
                outcomes.push_back(WriteOneIn(*c, write));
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
                                std::int64_t now, const std::string& play) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] { return SubmitScoreIn(*c, board, playerId, score, now, play); }) ==
           WriteOutcome::NewBest;
}

ScoreChanges SqliteStorage::ScoreChangesSince(const std::string& board, std::int64_t mark) {
    // Writers exclude each other here, so versions commit in the order they are drawn: the highest one
    // read is where the next catch-up starts.
    auto c = pool.Acquire();
    ScoreChanges read{mark, {}};
    c->Query("SELECT s.version, s.player_id, 0, s.score, s.reached_at, a.display_name, a.city, a.country, 0 "
             "FROM scores s JOIN accounts a ON a.id = s.player_id WHERE s.board = ? AND s.version > ? "
             "UNION ALL SELECT version, player_id, 1, 0, 0, '', '', '', row_only FROM score_removals "
             "WHERE board = ? AND version > ? ORDER BY 1",
             {board, mark, board, mark}, [&](sqlite3_stmt* s) {
                 read.changes.push_back(ScoreChange{
                     sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2) != 0,
                     sqlite3_column_int64(s, 3), sqlite3_column_int64(s, 4), Text(s, 5), Text(s, 6),
                     Text(s, 7), sqlite3_column_int64(s, 8) != 0});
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

std::optional<KeptPlay> SqliteStorage::KeptPlayOf(const BoardPeriod& where, std::int64_t playerId) {
    auto c = pool.Acquire();
    std::optional<KeptPlay> kept;
    c->Query("SELECT s.board, s.player_id, s.score, s.reached_at, p.play FROM scores s "
             "JOIN plays p ON p.id = s.play_id WHERE s.board = ? AND s.player_id = ?",
             {StoredBoardName(where), playerId}, [&](sqlite3_stmt* s) { kept = KeptPlayOfRow(s); });
    return kept;
}

std::vector<KeptPlay> SqliteStorage::KeptPlaysAfter(const std::string& storedBoard, std::int64_t playerId,
                                                    std::size_t limit) {
    auto c = pool.Acquire();
    std::vector<KeptPlay> page;
    c->Query("SELECT s.board, s.player_id, s.score, s.reached_at, p.play FROM scores s "
             "JOIN plays p ON p.id = s.play_id WHERE (s.board, s.player_id) > (?, ?) "
             "ORDER BY s.board, s.player_id LIMIT ?",
             {storedBoard, playerId, static_cast<std::int64_t>(limit)},
             [&](sqlite3_stmt* s) { page.push_back(KeptPlayOfRow(s)); });
    return page;
}

bool SqliteStorage::RemoveScore(const BoardPeriod& where, std::int64_t playerId) {
    auto c = pool.Acquire();
    const auto board = StoredBoardName(where);
    return InTransaction(*c, [&] {
        bool removed = false;
        std::vector<std::int64_t> play;
        c->Query("DELETE FROM scores WHERE board = ? AND player_id = ? RETURNING play_id", {board, playerId},
                 [&](sqlite3_stmt* s) {
                     removed = true;
                     play.push_back(sqlite3_column_int64(s, 0));
                 });
        DropUnreferencedPlays(*c, play);
        if (removed) {
            c->Run("INSERT INTO score_removals(version, board, player_id, row_only) VALUES(?, ?, ?, 1)",
                   {NextVersion(*c), board, playerId});
        }
        return removed;
    });
}

} // namespace zeroin::server
