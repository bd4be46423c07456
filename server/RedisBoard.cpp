#include "server/RedisBoard.hpp"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <unordered_map>

namespace zeroin::server {

namespace {

// Flipping this bit turns signed order into unsigned order: -1 becomes 7fffffffffffffff and 0
// becomes 8000000000000000, so the hex texts compare the way the numbers do.
constexpr std::uint64_t SignBit = 0x8000000000000000ULL;
constexpr std::size_t FieldDigits = 16;
constexpr std::size_t KeyDigits = 3 * FieldDigits;
constexpr auto CheckInterval = std::chrono::seconds(1);
// Rows per script call of a replay: one round trip each, short enough not to stall Redis.
constexpr std::size_t ReplayChunk = 500;
// The scripts spell this text out themselves, so both must change together. It cannot be mistaken
// for a member, which starts with a hex digit.
constexpr const char* Gone = "gone";

// True when member a ranks before member b: the larger, byte for byte (Lua's own comparison follows
// the locale).
constexpr const char* LuaBetter = R"(
local function better(a, b)
  for i = 1, math.min(#a, #b) do
    local x, y = string.byte(a, i), string.byte(b, i)
    if x ~= y then return x > y end
  end
  return #a > #b
end
)";

// KEYS: set, rows, names, version. ARGV: the rows the version covers, a new version, then groups of
// player id, Redis score, member, names. A row only improves, so its new rank is at most its old one:
// the change reaches the covered rows exactly when the new rank is within them.
const std::string ImproveScript = std::string(LuaBetter) + R"(
local reach, changed, reached = tonumber(ARGV[1]), 0, false
for i = 3, #ARGV, 4 do
  local player, score, member, names = ARGV[i], ARGV[i + 1], ARGV[i + 2], ARGV[i + 3]
  local old = redis.call('HGET', KEYS[2], player)
  if old ~= 'gone' and (not old or better(member, old)) then
    if old then redis.call('ZREM', KEYS[1], old) end
    redis.call('ZADD', KEYS[1], score, member)
    redis.call('HSET', KEYS[2], player, member)
    redis.call('HSET', KEYS[3], player, names)
    changed = changed + 1
    if not reached and redis.call('ZREVRANK', KEYS[1], member) < reach then reached = true end
  end
end
if reached then redis.call('SET', KEYS[4], ARGV[2]) end
return changed
)";

// KEYS: set, rows, names, version. ARGV: the rows the version covers, a new version, then player ids.
constexpr const char* RemoveScript = R"(
local reach, reached = tonumber(ARGV[1]), false
for i = 3, #ARGV do
  local old = redis.call('HGET', KEYS[2], ARGV[i])
  if old and old ~= 'gone' then
    if not reached then
      local rank = redis.call('ZREVRANK', KEYS[1], old)
      reached = rank ~= false and rank < reach
    end
    redis.call('ZREM', KEYS[1], old)
  end
  redis.call('HSET', KEYS[2], ARGV[i], 'gone')
  redis.call('HDEL', KEYS[3], ARGV[i])
end
if reached then redis.call('SET', KEYS[4], ARGV[2]) end
return #ARGV - 2
)";

// KEYS: set, rows, names, version. ARGV: the rows the version covers, a new version, then player ids.
// A removed row leaves no "gone": the player may reach the board again.
constexpr const char* RemoveRowScript = R"(
local reach, reached = tonumber(ARGV[1]), false
for i = 3, #ARGV do
  local old = redis.call('HGET', KEYS[2], ARGV[i])
  if old and old ~= 'gone' then
    local rank = redis.call('ZREVRANK', KEYS[1], old)
    if rank ~= false and rank < reach then reached = true end
    redis.call('ZREM', KEYS[1], old)
    redis.call('HDEL', KEYS[2], ARGV[i])
    redis.call('HDEL', KEYS[3], ARGV[i])
  end
end
if reached then redis.call('SET', KEYS[4], ARGV[2]) end
return #ARGV - 2
)";

// KEYS: the board's keys. ARGV: when they expire (Unix seconds).
constexpr const char* ExpireScript = R"(
for i = 1, #KEYS do redis.call('EXPIREAT', KEYS[i], ARGV[1]) end
return #KEYS
)";

// Reads answer only from a whole board: until a replay has finished (Redis lost its data, or a replay
// runs), a read is an error, never a short board. KEYS[4] is the ":built" key.
constexpr const char* RequireBuilt = R"(
if redis.call('EXISTS', KEYS[4]) == 0 then return redis.error_reply('the board is not built in Redis') end
)";

// KEYS: set, rows, names, built. ARGV: player id. The 0-based rank, the member and the names, or nil.
const std::string EntryScript = std::string(RequireBuilt) + R"(
local member = redis.call('HGET', KEYS[2], ARGV[1])
if not member or member == 'gone' then return false end
local rank = redis.call('ZREVRANK', KEYS[1], member)
if not rank then return false end
return {rank, member, redis.call('HGET', KEYS[3], ARGV[1]) or ''}
)";

// KEYS: set, names, version, built. ARGV: how many. The version (false when there is none), then
// member, names, member, names... in rank order, all read at one moment.
const std::string TopScript = std::string(RequireBuilt) + R"(
local out = {redis.call('GET', KEYS[3])}
for _, member in ipairs(redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1)) do
  out[#out + 1] = member
  out[#out + 1] = redis.call('HGET', KEYS[2], string.sub(member, 50)) or ''
end
return out
)";

// KEYS: set, built, version. ARGV: the rows the replay put in, a new version. Marks the board built
// only when the set holds them all: data lost while the replay ran would leave it short.
constexpr const char* MarkBuiltScript = R"(
if redis.call('ZCARD', KEYS[1]) < tonumber(ARGV[1]) then return 0 end
redis.call('MSET', KEYS[2], '1', KEYS[3], ARGV[2])
return 1
)";

// The fixed width and leading zeros make byte order equal numeric order; lower case fits too, as
// '9' sorts before 'a'.
void AppendHex(std::string& out, std::uint64_t value) {
    // One char more than the digits, for the terminator that snprintf writes and the append leaves
    // out.
    char digits[FieldDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    out.append(digits, FieldDigits);
}

// The caller must make sure that 16 characters exist from at onward. A stop before the sixteenth
// digit counts as a failure, so a partly valid field is never accepted.
std::optional<std::uint64_t> ReadHex(const std::string& text, std::size_t at) {
    std::uint64_t value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + FieldDigits, value, 16);
    if (error != std::errc{} || end != begin + FieldDigits) {
        return std::nullopt;
    }
    return value;
}

// Above 2^53 neighbouring scores can share a double: 9007199254740993 becomes 9007199254740992.
// The member's digits then decide between them.
std::string RedisScore(std::int64_t score) {
    // %.17g prints a double so that Redis reads back the same double.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(score));
    return text;
}

// A JSON array keeps the three texts apart whatever characters they hold. Invalid UTF-8 is
// replaced, since the default handler would throw and one bad name would fail the whole chunk.
std::string NamesText(const std::string& displayName, const std::string& city, const std::string& country) {
    return nlohmann::json::array({displayName, city, country})
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Parsing runs without exceptions, and a text that is not an array of three strings leaves the
// names empty. The row still appears with its rank and key, as the scripts send '' when a player
// has no names stored.
RankedRow RowOf(std::int64_t rank, const RankKey& key, const std::string& names) {
    RankedRow row{rank, key, "", "", ""};
    const auto parsed = nlohmann::json::parse(names, nullptr, false);
    if (parsed.is_array() && parsed.size() == 3 && parsed[0].is_string() && parsed[1].is_string() &&
        parsed[2].is_string()) {
        row.displayName = parsed[0].get<std::string>();
        row.city = parsed[1].get<std::string>();
        row.country = parsed[2].get<std::string>();
    }
    return row;
}

// 128 random bits as hex: the versions of one process start with it.
std::string RandomPrefix() {
    std::random_device device;
    std::string prefix;
    for (int i = 0; i < 2; ++i) {
        // Each draw gives 32 bits. The cast comes before the shift, because shifting a 32-bit
        // value by 32 is undefined.
        AppendHex(prefix, (static_cast<std::uint64_t>(device()) << 32) | device());
    }
    return prefix + ":";
}

// Skipping an unreadable member would shift the ranks of the rows after it, so the whole read
// fails instead.
RankKey MustDecode(const std::string& member) {
    const auto key = RedisBoard::KeyOfMember(member);
    if (!key) {
        throw StorageError("Redis: a leaderboard member that is not one of ours: " + member);
    }
    return *key;
}

} // namespace

RedisBoard::RedisBoard(std::string storedName, Storage& storage, RedisClient& redis,
                       const std::string& keyPrefix, Log& log, std::optional<std::int64_t> expiresAt)
    : storedName(std::move(storedName)),
      code(ShortCodeOf(this->storedName)),
      storage(storage),
      redis(redis),
      key(keyPrefix + "{" + this->storedName + "}"),
      log(log),
      expiresAt(expiresAt),
      versionPrefix(RandomPrefix()) {
    try {
        Replay();
        RefreshExpiry();
    } catch (const StorageError& e) {
        behind = true;
        log.Error("redis_replay", {{"board", this->storedName}, {"what", e.what()}});
    }
}

// For score 5, reachedAt 0 and player 7 the fields are 8000000000000005, 7fffffffffffffff and
// 7ffffffffffffff8, followed by ":7". Player 8 would end in 7 instead of 8 in the third field and
// so rank lower. Changing this layout makes the members already in Redis unreadable or wrongly
// ordered.
std::string RedisBoard::Member(const RankKey& key) {
    std::string member;
    // Room for the colon and the longest 64-bit decimal, 19 digits and a minus sign.
    member.reserve(KeyDigits + 21);
    AppendHex(member, static_cast<std::uint64_t>(key.score) ^ SignBit);
    AppendHex(member, ~(static_cast<std::uint64_t>(key.reachedAt) ^ SignBit));
    AppendHex(member, ~(static_cast<std::uint64_t>(key.playerId) ^ SignBit));
    member.push_back(':');
    member += std::to_string(key.playerId);
    return member;
}

// Undoes Member() step by step. The size check comes first: it guarantees the 48 digits that
// ReadHex reads without a check of its own, the colon and at least one character of the id.
std::optional<RankKey> RedisBoard::KeyOfMember(const std::string& member) {
    if (member.size() <= KeyDigits + 1 || member[KeyDigits] != ':') {
        return std::nullopt;
    }
    const auto score = ReadHex(member, 0);
    const auto reachedAt = ReadHex(member, FieldDigits);
    const auto player = ReadHex(member, 2 * FieldDigits);
    if (!score || !reachedAt || !player) {
        return std::nullopt;
    }
    RankKey key{static_cast<std::int64_t>(*score ^ SignBit), static_cast<std::int64_t>(~*reachedAt ^ SignBit),
                static_cast<std::int64_t>(~*player ^ SignBit)};
    // The decimal id must repeat the hex one, because the top script looks up names by the text
    // from position 50 (Lua counts from 1), while the key comes from the hex digits.
    if (member.compare(KeyDigits + 1, std::string::npos, std::to_string(key.playerId)) != 0) {
        return std::nullopt;
    }
    return key;
}

// The "4" tells EVAL how many of the following arguments are keys. The row limit and the version
// become ARGV[1] and ARGV[2], so whatever a caller appends starts at ARGV[3], where the scripts'
// loops begin.
std::vector<std::string> RedisBoard::VersionedScript(const std::string& script) {
    return {"EVAL",
            script,
            "4",
            key,
            key + ":rows",
            key + ":names",
            key + ":version",
            std::to_string(VersionedRows),
            NewVersion()};
}

// The atomic increment gives concurrent callers different numbers. Numbers may be skipped, since a
// script stores its version only when a change reached the covered rows.
std::string RedisBoard::NewVersion() {
    return versionPrefix + std::to_string(++versionCount);
}

// 1200 rows go out as chunks of 500, 500 and 200, and an empty list sends nothing. Each chunk is
// atomic, the whole is not: if one throws, the earlier ones stay applied. Sending them again is
// harmless, because the script skips a row that is not better than the stored one.
void RedisBoard::Improve(const std::vector<ScoreChange>& rows) {
    for (std::size_t from = 0; from < rows.size(); from += ReplayChunk) {
        auto args = VersionedScript(ImproveScript);
        for (std::size_t i = from; i < std::min(rows.size(), from + ReplayChunk); ++i) {
            const auto& row = rows[i];
            const RankKey rowKey{row.score, row.reachedAt, row.playerId};
            // These four arguments must keep this order, as the script walks ARGV in steps of
            // four.
            args.push_back(std::to_string(row.playerId));
            args.push_back(RedisScore(row.score));
            args.push_back(Member(rowKey));
            args.push_back(NamesText(row.displayName, row.city, row.country));
        }
        redis.Command(args);
    }
}

void RedisBoard::Remove(const std::vector<std::int64_t>& playerIds, bool rowOnly) {
    for (std::size_t from = 0; from < playerIds.size(); from += ReplayChunk) {
        auto args = VersionedScript(rowOnly ? RemoveRowScript : RemoveScript);
        for (std::size_t i = from; i < std::min(playerIds.size(), from + ReplayChunk); ++i) {
            args.push_back(std::to_string(playerIds[i]));
        }
        redis.Command(args);
    }
}

void RedisBoard::Replay() {
    std::vector<ScoreChange> rows;
    std::vector<std::int64_t> removed;
    std::vector<std::int64_t> removedRows;
    auto board = storage.ScoreChangesSince(storedName, 0);
    for (auto& change : board.changes) {
        if (change.removed) {
            (change.rowOnly ? removedRows : removed).push_back(change.playerId);
        } else {
            rows.push_back(std::move(change));
        }
    }
    // A row the player reached again after a removal is newer than the removal: it goes in after it.
    Remove(removedRows, true);
    Remove(removed);
    Improve(rows);
    // A new version even when no replayed row reached the top: the set may have been lost with rows
    // that the database no longer has, and a process may still hold them rendered. Fewer rows than
    // replayed means a loss during the replay, or deletions since: the next catch-up replays again.
    if (redis
            .Command({"EVAL", MarkBuiltScript, "3", key, key + ":built", key + ":version",
                      std::to_string(rows.size()), NewVersion()})
            .integer == 0) {
        throw StorageError("Redis: the board " + storedName + " lost rows while it was replayed");
    }
}

void RedisBoard::CatchUp() {
    const std::lock_guard lock(checkMutex);
    const auto now = std::chrono::steady_clock::now();
    if (now < nextCheck) {
        return;
    }
    nextCheck = now + CheckInterval;
    try {
        if (behind.exchange(false) || redis.Command({"EXISTS", key + ":built"}).integer == 0) {
            Replay();
            log.Info("redis_replayed", {{"board", storedName}});
        }
        RefreshExpiry();
    } catch (...) {
        behind = true;
        throw;
    }
}

void RedisBoard::RefreshExpiry() {
    // Keys made since the last round (the first row of a new period makes the set) get theirs too.
    if (expiresAt) {
        redis.Command({"EVAL", ExpireScript, "5", key, key + ":rows", key + ":names", key + ":built",
                       key + ":version", std::to_string(*expiresAt)});
    }
}

void RedisBoard::RemoveRow(RedisClient& redis, const std::string& keyPrefix, const std::string& storedName,
                           std::int64_t playerId) {
    const auto key = keyPrefix + "{" + storedName + "}";
    redis.Command({"EVAL", RemoveRowScript, "4", key, key + ":rows", key + ":names", key + ":version",
                   std::to_string(VersionedRows), RandomPrefix() + "removed", std::to_string(playerId)});
}

void RedisBoard::Committed(const std::vector<RankKey>& newBests, const std::vector<Profile>& given) {
    if (newBests.empty()) {
        return;
    }
    try {
        std::vector<std::int64_t> ids;
        ids.reserve(newBests.size());
        for (const auto& best : newBests) {
            ids.push_back(best.playerId);
        }
        std::unordered_map<std::int64_t, Profile> profiles;
        for (auto& profile : given.empty() ? storage.Profiles(ids) : given) {
            profiles.emplace(profile.id, profile);
        }
        std::vector<ScoreChange> rows;
        rows.reserve(newBests.size());
        for (const auto& best : newBests) {
            const auto found = profiles.find(best.playerId);
            if (found == profiles.end()) {
                continue; // deleted meanwhile; its removal reaches Redis on its own
            }
            rows.push_back(ScoreChange{0, best.playerId, false, best.score, best.reachedAt,
                                       found->second.displayName, found->second.city, found->second.country});
        }
        Improve(rows);
    } catch (const std::exception& e) {
        behind = true;
        log.Error("redis_write", {{"board", storedName}, {"what", e.what()}, {"note", "replayed later"}});
    }
}

void RedisBoard::Removed(std::int64_t playerId) {
    try {
        Remove({playerId});
    } catch (const std::exception& e) {
        behind = true;
        log.Error("redis_write", {{"board", storedName}, {"what", e.what()}, {"note", "replayed later"}});
    }
}

std::pair<std::optional<std::string>, std::vector<RankedRow>> RedisBoard::VersionAndTop(std::size_t n) {
    std::pair<std::optional<std::string>, std::vector<RankedRow>> out;
    const auto reply = redis.Command(
        {"EVAL", TopScript, "4", key, key + ":names", key + ":version", key + ":built", std::to_string(n)});
    if (reply.items.empty()) {
        throw StorageError("Redis: the top script gave no version");
    }
    if (reply.items[0].type == RedisValue::Type::Text) {
        out.first = reply.items[0].text;
    }
    auto& rows = out.second;
    for (std::size_t i = 1; i + 1 < reply.items.size(); i += 2) {
        rows.push_back(RowOf(static_cast<std::int64_t>(rows.size()) + 1, MustDecode(reply.items[i].text),
                             reply.items[i + 1].text));
    }
    return out;
}

std::vector<RankedRow> RedisBoard::Top(std::size_t n) {
    // The script would turn 0 into the end index -1, which Redis takes as the last member, and
    // return the whole board.
    if (n == 0) {
        return {};
    }
    return VersionAndTop(n).second;
}

std::optional<RankedRow> RedisBoard::EntryOf(std::int64_t playerId) {
    const auto reply = redis.Command({"EVAL", EntryScript, "4", key, key + ":rows", key + ":names",
                                      key + ":built", std::to_string(playerId)});
    if (reply.type != RedisValue::Type::Array || reply.items.size() != 3) {
        return std::nullopt;
    }
    return RowOf(reply.items[0].integer + 1, MustDecode(reply.items[1].text), reply.items[2].text);
}

// Needs one hash read and no rank. A deleted player's mark counts as no key and must be ruled out
// before decoding, which would throw on it.
std::optional<RankKey> RedisBoard::KeyOf(std::int64_t playerId) {
    const auto reply = redis.Command({"HGET", key + ":rows", std::to_string(playerId)});
    if (reply.type != RedisValue::Type::Text || reply.text == Gone) {
        return std::nullopt;
    }
    return MustDecode(reply.text);
}

std::shared_ptr<const std::vector<std::string>> RedisBoard::RenderedTop(std::size_t n) {
    // A change at row 150 does not move the version, so a longer list could go stale unnoticed and
    // is never kept.
    const bool keep = n <= VersionedRows;
    if (keep) {
        const auto current = redis.Command({"GET", key + ":version"});
        const std::lock_guard lock(renderedMutex);
        // A kept list answers any request it is long enough for: one made for 100 rows also serves
        // 10, and the caller gets all 100. A board of 30 rows asked for 100 is kept as whole, and
        // so serves 50 too.
        if (rendered && current.type == RedisValue::Type::Text && current.text == rendered->version &&
            (rendered->whole || rendered->rows->size() >= n)) {
            return rendered->rows;
        }
    }
    // Reads the version again together with the rows. The one from the GET above may be older than
    // these rows if a write came in between.
    auto [version, rows] = VersionAndTop(n);
    auto texts = std::make_shared<std::vector<std::string>>();
    texts->reserve(rows.size());
    for (const auto& row : rows) {
        texts->push_back(RenderRow(row));
    }
    if (keep && version) {
        // The pointer is replaced and the old list left untouched, so callers still holding it can
        // read on. If a slower thread stores an older version here, the next GET does not match it
        // and the rows are read again.
        auto fresh = std::make_shared<Rendered>(Rendered{std::move(*version), texts, texts->size() < n});
        const std::lock_guard lock(renderedMutex);
        rendered = std::move(fresh);
    }
    return texts;
}

// Deleted players do not count, as their removal takes them out of the set.
std::int64_t RedisBoard::Size() {
    return redis.Command({"ZCARD", key}).integer;
}

} // namespace zeroin::server
