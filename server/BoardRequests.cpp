#include "server/BodyFields.hpp"
#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

#include <algorithm>

namespace zeroin::server {

using nlohmann::json;
namespace error = protocol::error;

std::optional<Response> GameService::PostScore(const std::string& eventKey, const json& attributes,
                                               std::int64_t playerId, bool mayBlock, const Reply* later) {
    const auto found = scoreEvents.find(eventKey);
    if (found == scoreEvents.end()) {
        return Error(400, error::UnknownEvent, "no event is configured with this code",
                     {{"eventKey", eventKey}});
    }
    Board& board = *found->second;
    if (attributes.contains("PLAY")) {
        return PostPlay(board, attributes, playerId, mayBlock, later);
    }
    if (config.unverifiedScores != "accept") {
        return Error(400, error::UnverifiedScore,
                     "a score ranks only with the record of its play (\"PLAY\"), which the server replays");
    }
    return RankScore(board, playerId, IntegerField(attributes, "SCORE"), {}, json::object(), mayBlock, later);
}

std::optional<Response> GameService::RankScore(Board& board, std::int64_t playerId, std::int64_t score,
                                               std::string play, json extra, bool mayBlock,
                                               const Reply* later) {
    if (!board.InMemory() && !mayBlock) {
        throw NeedsWorker{};
    }
    const auto now = NowMicros();
    // The board holds every committed row of this process and, within the refresh interval, of the
    // others (in Redis: of every process at once); a score that does not beat the row there cannot beat
    // the stored one.
    std::optional<RankKey> stored;
    try {
        stored = board.KeyOf(playerId);
    } catch (const StorageError&) {
        // Redis is away: the database decides.
    }
    if (stored && !RanksBefore(RankKey{score, now, playerId}, *stored)) {
        extra["newBest"] = false;
        return Json(200, {{"scriptData", std::move(extra)}});
    }
    return Write(BatchedWrite{BatchedWrite::Kind::Score, playerId, now, board.ShortCode(), score, "", "", 0,
                              std::move(play)},
                 mayBlock, later, extra);
}

Board* GameService::FindBoard(const std::string& shortCode) {
    auto found = boards.find(shortCode);
    return found == boards.end() ? nullptr : found->second.get();
}

Response GameService::TopEntries(const json& body, bool mayBlock) {
    const auto& code = StringField(body, "leaderboardShortCode");
    const auto count = IntegerField(body, "entryCount");
    Board* board = FindBoard(code);
    if (!board) {
        return Error(400, error::UnknownLeaderboard, "no leaderboard has this short code",
                     {{"leaderboardShortCode", code}});
    }
    if (count < 1 || count > config.limits.maxEntryCount) {
        return Error(400, error::BadEntryCount,
                     "\"entryCount\" must be from 1 to " + std::to_string(config.limits.maxEntryCount),
                     {{"leaderboardShortCode", code}});
    }
    if (!board->InMemory() && !mayBlock) {
        throw NeedsWorker{};
    }
    // The rows are kept rendered; the reply is the first of them in the shape Json() gives (members in
    // name order).
    const auto rendered = board->RenderedTop(static_cast<std::size_t>(count));
    const auto rows = std::min(static_cast<std::size_t>(count), rendered->size());
    std::string text = "{\"data\":[";
    for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0) {
            text.push_back(',');
        }
        text += (*rendered)[i];
    }
    text +=
        "],\"leaderboardShortCode\":" + json(code).dump(-1, ' ', false, json::error_handler_t::replace) + "}";
    return Response{200, std::move(text), "application/json", {}};
}

Response GameService::PlayerEntries(const json& body, std::int64_t playerId, bool mayBlock) {
    auto found = body.find("leaderboards");
    if (found == body.end() || !found->is_array()) {
        throw FieldError{"leaderboards", "an array of short codes"};
    }
    if (found->size() > config.limits.maxLeaderboardsPerQuery) {
        return Error(400, error::TooManyLeaderboards,
                     "at most " + std::to_string(config.limits.maxLeaderboardsPerQuery) +
                         " leaderboards per query");
    }
    std::vector<Board*> wanted;
    for (const auto& code : *found) {
        if (!code.is_string()) {
            throw FieldError{"leaderboards", "an array of short codes"};
        }
        Board* board = FindBoard(code.get<std::string>());
        if (!board) {
            return Error(400, error::UnknownLeaderboard, "no leaderboard has this short code",
                         {{"leaderboardShortCode", code}});
        }
        if (!board->InMemory() && !mayBlock) {
            throw NeedsWorker{};
        }
        wanted.push_back(board);
    }
    json data = json::object();
    for (Board* board : wanted) {
        const auto entry = board->EntryOf(playerId);
        if (!entry) {
            continue;
        }
        data[board->ShortCode()] = {{"rank", entry->rank},
                                    {"SCORE", entry->key.score},
                                    {"userName", entry->displayName},
                                    {"userId", std::to_string(playerId)},
                                    {"city", entry->city},
                                    {"country", entry->country}};
    }
    return Json(200, {{"data", data}});
}

} // namespace zeroin::server
