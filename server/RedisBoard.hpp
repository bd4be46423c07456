#pragma once

#include "server/Board.hpp"
#include "server/Log.hpp"
#include "server/RedisClient.hpp"
#include "server/Storage.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::server {

// A leaderboard kept in Redis, shared by every server process that names the same Redis and key prefix:
// a process reads the others' rows at once, with no catch-up. The database stays the store of record: a
// score goes to Redis only after its transaction committed, and Redis holds nothing the database could
// not give again.
//
// Keys, for the board C under the prefix P (the braces keep a board's keys in one Redis Cluster slot):
//   P{C}        sorted set, one member per ranked player
//   P{C}:rows   hash, player id -> that player's member, or "gone" once the account was deleted
//   P{C}:names  hash, player id -> ["display name", "city", "country"]
//   P{C}:built  present once a process replayed the whole board from the database into Redis
//   (C is the stored name of the board's period: "CODE", "CODE/week/2026-12-28", "CODE/day/2027-01-02";
//   the week's and the day's keys expire two days after their period ends)
//   P{C}:version  a text that is replaced, in the same script, by every change that reaches the first
//               VersionedRows rows, and at the end of every replay; unique per change (a random
//               prefix per process and a counter), so a board that Redis lost and got back never
//               shows an old version again
//
// The order. Our order (RanksBefore) is higher score, then earlier reachedAt, then lower player id, over
// three 64-bit numbers; a Redis score is a double, exact to 53 bits, so the order cannot live in the
// score alone. It lives in the member: 48 hex digits, 16 per number, of the score with its sign bit
// flipped, then of reachedAt and of the player id, each with its sign bit flipped and then every bit
// inverted (earlier and lower give larger digits), then ":" and the player id in decimal. A member that
// ranks before another is larger byte for byte. The member's Redis score is the game score converted to
// a double: the conversion never reverses an order, and where it rounds two scores to one double the
// member's digits decide. So ZREVRANK, which orders by score and then by member from the largest, gives
// exactly our rank minus one, and ZREVRANGE our top rows.
//
// A row in Redis only ever improves (a script keeps the better of the stored member and the offered
// one), and a deleted player's "gone" outlives any late write of that player: so writes of several
// processes, and replays from the database, may reach Redis in any order and still leave the database's
// rows.
//
// When Redis is down or behind: a score is still committed and answered (the database has it); the board
// notes that Redis missed a write, and CatchUp() replays the whole board from the database once Redis
// answers again. Reads of the board fail while Redis is down (the request gets a 500). Each process
// replays the board when it starts, and CatchUp() replays it when the ":built" key is missing (Redis
// lost its data, or an operator deleted the key to ask for a replay). A process killed between a commit
// and its Redis write leaves that row out of Redis until the next replay; that write was not answered.
//
// The top rows are kept rendered per version: a top read asks Redis only for the version (one GET) and
// reads and renders the rows again only when it moved. A write is in Redis, its version with it, before
// it is answered, so every read after it (of this process or any other) sees it.
class RedisBoard final : public Board {
public:
    // storedName: the period's name in the stores (StoredBoardName()); keyPrefix: see above.
    // Replays the board from the database (an error is logged, and CatchUp() retries it). With expiresAt
    // (Unix seconds), the board's keys expire then: a week's or a day's board is read no more once its
    // period ended.
    RedisBoard(std::string storedName, Storage& storage, RedisClient& redis, const std::string& keyPrefix,
               Log& log, std::optional<std::int64_t> expiresAt = std::nullopt);

    const std::string& ShortCode() const override { return code; }
    const std::string& StoredName() const override { return storedName; }
    bool InMemory() const override { return false; }
    // Replays the board when a write to Redis failed or the board is not built there; it asks Redis at
    // most once a second.
    void CatchUp() override;
    void Committed(const std::vector<RankKey>& newBests, const std::vector<Profile>& profiles = {}) override;
    void Removed(std::int64_t playerId) override;
    std::vector<RankedRow> Top(std::size_t n) override;
    std::optional<RankedRow> EntryOf(std::int64_t playerId) override;
    std::optional<RankKey> KeyOf(std::int64_t playerId) override;
    // Kept per version for up to VersionedRows rows; more are read and rendered on every call.
    std::shared_ptr<const std::vector<std::string>> RenderedTop(std::size_t n) override;
    std::int64_t Size();

    // The rows whose changes move the version; the same in every process that shares the board.
    static constexpr std::size_t VersionedRows = 100;

    // Replays every row and removal of the board from the database into Redis, then marks it built.
    void Replay();
    // Takes one removed row (Storage::RemoveScore()) out of the board in Redis at once, for a process
    // that has no RedisBoard of it; the player may rank there again.
    static void RemoveRow(RedisClient& redis, const std::string& keyPrefix, const std::string& storedName,
                          std::int64_t playerId);

    // The member that encodes the key, and back; nothing for a text that is not one.
    static std::string Member(const RankKey& key);
    static std::optional<RankKey> KeyOfMember(const std::string& member);

private:
    struct Rendered {
        std::string version;
        std::shared_ptr<const std::vector<std::string>> rows;
        // The rows are the whole board (it had fewer than were asked for).
        bool whole = false;
    };

    // The version and the first n rows, read at one moment; no version when the board has none yet.
    std::pair<std::optional<std::string>, std::vector<RankedRow>> VersionAndTop(std::size_t n);
    std::string NewVersion();
    void Improve(const std::vector<ScoreChange>& rows);
    // A deleted account's rows stay "gone"; removed rows (rowOnly) only leave.
    void Remove(const std::vector<std::int64_t>& playerIds, bool rowOnly = false);
    void RefreshExpiry();
    // The opening of a write script's command: its keys, the rows the version covers and a new version.
    std::vector<std::string> VersionedScript(const std::string& script);

    std::string storedName;
    std::string code;
    Storage& storage;
    RedisClient& redis;
    const std::string key;
    Log& log;
    const std::optional<std::int64_t> expiresAt;
    // Set when Redis missed a write of this process (or a replay failed): the next CatchUp() replays.
    std::atomic<bool> behind{false};
    std::mutex checkMutex;
    std::chrono::steady_clock::time_point nextCheck{};
    const std::string versionPrefix;
    std::atomic<std::uint64_t> versionCount{0};
    std::mutex renderedMutex;
    std::shared_ptr<const Rendered> rendered;
};

} // namespace zeroin::server
