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
    const auto& code = found->second;
    if (attributes.contains("PLAY")) {
        return PostPlay(code, attributes, playerId, mayBlock, later);
    }
    if (config.unverifiedScores != "accept") {
        return Error(400, error::UnverifiedScore,
                     "a score ranks only with the record of its play (\"PLAY\"), which the server replays");
    }
    return RankScore(code, playerId, IntegerField(attributes, "SCORE"), {}, json::object(), mayBlock, later);
}

std::optional<Response> GameService::RankScore(const std::string& code, std::int64_t playerId,
                                               std::int64_t score, std::string play, json extra,
                                               bool mayBlock, const Reply* later,
                                               std::optional<TicketSpendRequest> ticket) {
    const auto now = NowMicros();
    // The narrowest period's row: a score that does not beat it beats no row of the board.
    const auto board = FindBoard(code, PeriodsOf(code).back(), now, mayBlock);
    if (!board->InMemory() && !mayBlock) {
        throw NeedsWorker{};
    }
    // The board holds every committed row of this process and, within the refresh interval, of the
    // others (in Redis: of every process at once); a score that does not beat the row there cannot beat
    // the stored one.
    std::optional<RankKey> stored;
    try {
        stored = board->KeyOf(playerId);
    } catch (const StorageError&) {
        // Redis is away: the database decides.
    }
    // A ticket is spent whatever the score.
    if (!ticket && stored && !RanksBefore(RankKey{score, now, playerId}, *stored)) {
        extra["newBest"] = false;
        return Json(200, {{"scriptData", std::move(extra)}});
    }
    return Write(BatchedWrite{BatchedWrite::Kind::Score, playerId, now, code, score, "", "", 0,
                              std::move(play), std::move(ticket)},
                 mayBlock, later, extra);
}

Period GameService::PeriodOf(const json& body, const std::string& code) {
    const auto found = body.find("period");
    if (found == body.end()) {
        return DefaultPeriod(code);
    }
    const auto& periods = PeriodsOf(code);
    std::string expected;
    for (const auto period : periods) {
        expected += (expected.empty() ? "\"" : " or \"") + std::string(PeriodName(period)) + "\"";
    }
    if (!found->is_string()) {
        throw FieldError{"period", expected + " for " + code};
    }
    const auto period = ParsePeriod(found->get<std::string>());
    if (!period || std::find(periods.begin(), periods.end(), *period) == periods.end()) {
        throw FieldError{"period", expected + " for " + code};
    }
    return *period;
}

Response GameService::TopEntries(const json& body, bool mayBlock) {
    const auto& code = StringField(body, "leaderboardShortCode");
    const auto count = IntegerField(body, "entryCount");
    if (!IsBoard(code)) {
        return Error(400, error::UnknownLeaderboard, "no leaderboard has this short code",
                     {{"leaderboardShortCode", code}});
    }
    const auto period = PeriodOf(body, code);
    if (count < 1 || count > config.limits.maxEntryCount) {
        return Error(400, error::BadEntryCount,
                     "\"entryCount\" must be from 1 to " + std::to_string(config.limits.maxEntryCount),
                     {{"leaderboardShortCode", code}});
    }
    const auto board = FindBoard(code, period, NowMicros(), mayBlock);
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
    text += "],\"leaderboardShortCode\":" + json(code).dump(-1, ' ', false, json::error_handler_t::replace) +
            ",\"period\":\"" + std::string(PeriodName(period)) + "\"}";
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
    if (body.contains("period") &&
        (!body["period"].is_string() || !ParsePeriod(body["period"].get<std::string>()))) {
        throw FieldError{"period", "\"all\", \"week\" or \"day\""};
    }
    const auto now = NowMicros();
    std::vector<std::pair<std::string, std::shared_ptr<Board>>> wanted;
    for (const auto& code : *found) {
        if (!code.is_string()) {
            throw FieldError{"leaderboards", "an array of short codes"};
        }
        const auto& name = code.get<std::string>();
        if (!IsBoard(name)) {
            return Error(400, error::UnknownLeaderboard, "no leaderboard has this short code",
                         {{"leaderboardShortCode", code}});
        }
        auto board = FindBoard(name, PeriodOf(body, name), now, mayBlock);
        if (!board->InMemory() && !mayBlock) {
            throw NeedsWorker{};
        }
        wanted.emplace_back(name, std::move(board));
    }
    json data = json::object();
    for (const auto& [code, board] : wanted) {
        const auto entry = board->EntryOf(playerId);
        if (!entry) {
            continue;
        }
        data[code] = {{"rank", entry->rank},
                      {"SCORE", entry->key.score},
                      {"userName", entry->displayName},
                      {"userId", std::to_string(playerId)},
                      {"city", entry->city},
                      {"country", entry->country},
                      {"period", PeriodName(PeriodOf(body, code))}};
    }
    json reply = {{"data", data}};
    if (body.contains("period")) {
        reply["period"] = body["period"];
    }
    return Json(200, reply);
}

} // namespace zeroin::server
