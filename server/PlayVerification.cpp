#include "protocol/PlayRecordJson.hpp"
#include "rules/RankedModes.hpp"
#include "rules/Replay.hpp"
#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

#include <algorithm>
#include <stdexcept>

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

constexpr const char* DailyMode = "Daily";

std::string_view CodeOf(rules::ReplayFault fault) {
    using rules::ReplayFault;
    switch (fault) {
    case ReplayFault::None:
        break;
    case ReplayFault::UnsupportedVersion:
        return error::PlayVersion;
    case ReplayFault::UnknownMode:
        return error::PlayUnknownMode;
    case ReplayFault::UnknownBooster:
        return error::PlayUnknownBooster;
    case ReplayFault::TooManyBoosters:
        return error::PlayTooManyBoosters;
    case ReplayFault::TooManyTaps:
        return error::PlayTooManyTaps;
    case ReplayFault::NoSuchPlace:
        return error::PlayNoSuchTile;
    case ReplayFault::PlaceUsed:
        return error::PlayTileUsed;
    case ReplayFault::TimeWentBack:
        return error::PlayTimeWentBack;
    case ReplayFault::TooFast:
        return error::PlayTooFast;
    case ReplayFault::OutlastsClock:
        return error::PlayOutlastsClock;
    case ReplayFault::AfterTheEnd:
        return error::PlayAfterTheEnd;
    case ReplayFault::ScoreMismatch:
        return error::PlayScoreMismatch;
    }
    throw std::logic_error("a verified play has no refusal code");
}

PlayVerdict Refused(std::string_view code, const std::string& message) {
    return {Error(400, code, message), 0, std::nullopt, {}};
}

// What can be told from the record alone, before its ticket is spent.
std::optional<Response> RecordFault(const LeaderboardConfig& board, const rules::PlayRecord& record,
                                    const json& attributes) {
    if (record.version != rules::PlayRecord::CurrentVersion) {
        return Error(400, error::PlayVersion,
                     "the record is of version " + std::to_string(record.version) + "; this server reads " +
                         std::to_string(rules::PlayRecord::CurrentVersion));
    }
    if (!rules::FindRankedMode(record.mode)) {
        return Error(400, error::PlayUnknownMode, "no ranked mode is called \"" + record.mode + "\"");
    }
    if (record.mode != board.mode) {
        return Error(400, error::PlayWrongBoard,
                     "a " + record.mode + " play does not rank on " + board.shortCode +
                         (board.mode.empty() ? ", which ranks no plays" : ", which ranks " + board.mode));
    }
    const auto claimed = attributes.find("SCORE");
    if (claimed != attributes.end() &&
        (!claimed->is_number_integer() || claimed->get<std::int64_t>() != record.score)) {
        return Error(400, error::PlayScoreMismatch, "\"SCORE\" is not the record's score");
    }
    return std::nullopt;
}

} // namespace

const LeaderboardConfig& GameService::SetupOf(const Board& board) const {
    for (const auto& setup : config.leaderboards) {
        if (setup.shortCode == board.ShortCode()) {
            return setup;
        }
    }
    throw std::logic_error("a board without its configuration");
}

std::optional<std::int64_t> GameService::StoredRank(const BoardPeriod& where, std::int64_t playerId) {
    const auto kept = storage.KeptPlayOf(where, playerId);
    if (!kept) {
        return std::nullopt;
    }
    return storage.CountBetter(StoredBoardName(where), kept->score, kept->reachedAt, playerId) + 1;
}

PlayVerdict GameService::VerifyPlay(const LeaderboardConfig& board, const json& attributes,
                                    std::int64_t playerId) {
    const auto& play = attributes["PLAY"];
    // The body's limit lets such a record through only when an operator raised it.
    if (play.is_object() && play.contains("taps") && play["taps"].is_array() &&
        play["taps"].size() > protocol::MaxRecordTaps) {
        return Refused(error::PlayTooLarge, "the record holds " + std::to_string(play["taps"].size()) +
                                                " taps, at most " + std::to_string(protocol::MaxRecordTaps));
    }
    const auto read = protocol::ReadPlayRecord(play);
    if (!read.record) {
        return Refused(error::PlayMalformed, "\"PLAY\" is no play record: " + read.error);
    }
    const auto& record = *read.record;
    if (auto fault = RecordFault(board, record, attributes)) {
        return {std::move(fault), 0, std::nullopt, {}};
    }
    auto verdict = SpendTicketOf(board, record, playerId);
    if (verdict.refusal) {
        return verdict;
    }
    // From here the ticket is spent whatever the replay finds: a refused play cannot be tried again with
    // the same ticket, edited until it passes.
    const auto result =
        rules::Replay(record, rules::ReplayLimits{config.minTapGapMs, protocol::MaxRecordTaps});
    if (!result.Verified()) {
        log.Info("play_refused", {{"player", playerId},
                                  {"board", board.shortCode},
                                  {"fault", rules::FaultName(result.fault)},
                                  {"tap", result.tap}});
        return Refused(CodeOf(result.fault), result.message);
    }
    verdict.score = result.score;
    verdict.play = protocol::WritePlayRecordText(record);
    return verdict;
}

PlayVerdict GameService::SpendTicketOf(const LeaderboardConfig& board, const rules::PlayRecord& record,
                                       std::int64_t playerId) {
    if (record.offline) {
        if (board.mode == DailyMode) {
            return Refused(error::TicketUnknown,
                           "the daily board ranks only plays dealt with the day's ticket");
        }
        return {};
    }
    if (record.ticket.empty()) {
        return Refused(error::TicketUnknown, "the record carries no ticket and is not an offline play");
    }
    const auto spent = storage.SpendTicket(Credentials::HashToken(record.ticket), playerId, record.mode,
                                           record.seed, NowMicros());
    switch (spent.outcome) {
    case TicketSpend::Spent:
        return {std::nullopt, 0, spent.ticket, {}};
    case TicketSpend::Unknown:
        return Refused(error::TicketUnknown, "the server never issued this ticket, or it expired long ago");
    case TicketSpend::Used:
        return Refused(error::TicketUsed, "this ticket's play was submitted already");
    case TicketSpend::Expired:
        return Refused(error::TicketExpired, "this ticket has expired");
    case TicketSpend::OtherPlay:
        break;
    }
    return Refused(error::TicketOtherPlay,
                   "this ticket was issued for another play: its player, mode or seed "
                   "is not the record's");
}

std::optional<Response> GameService::PostDailyScore(Board& board, const PlayVerdict& verdict,
                                                    std::int64_t playerId) {
    const auto& ticket = *verdict.ticket;
    json extra = {{"verifiedScore", verdict.score}};
    bool newBest = false;
    if (ticket.ranked) {
        // The attempt ranks in its ticket's day, also when it is submitted after midnight.
        const auto dayStart = DayStart(ticket.day);
        const auto now = std::clamp(DailyNow(), dayStart, *PeriodEnd(Period::Day, dayStart) - 1);
        auto committed = Write(BatchedWrite{BatchedWrite::Kind::Score, playerId, now, board.ShortCode(),
                                            verdict.score, "", "", 0, verdict.play},
                               true, nullptr, extra);
        if (!committed || committed->status != 200) {
            return committed;
        }
        newBest = json::parse(committed->body)["scriptData"]["newBest"].get<bool>();
    }
    json daily = {{"date", ticket.day}, {"ranked", ticket.ranked}};
    if (const auto rank =
            StoredRank(CurrentPeriod(board.ShortCode(), Period::Day, DayStart(ticket.day)), playerId)) {
        daily["rank"] = *rank;
    }
    extra["newBest"] = newBest;
    extra["daily"] = std::move(daily);
    return Json(200, {{"scriptData", std::move(extra)}});
}

} // namespace zeroin::server
