#include "protocol/PlayRecordJson.hpp"
#include "rules/RankedModes.hpp"
#include "rules/Replay.hpp"
#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"
#include "server/RefusalCodes.hpp"

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

constexpr const char* DailyMode = "Daily";

Response Refused(std::string_view code, const std::string& message) {
    return Error(400, code, message);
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

std::optional<Response> TicketRefusal(TicketSpend outcome) {
    switch (outcome) {
    case TicketSpend::Spent:
        return std::nullopt;
    case TicketSpend::Unknown:
        return Error(400, error::TicketUnknown,
                     "the server never issued this ticket, or it expired long ago");
    case TicketSpend::Used:
        return Error(400, error::TicketUsed, "this ticket's play was submitted already");
    case TicketSpend::Expired:
        return Error(400, error::TicketExpired, "this ticket has expired");
    case TicketSpend::OtherPlay:
        break;
    }
    return Error(400, error::TicketOtherPlay,
                 "this ticket was issued for another play: its player, mode or seed is not the record's");
}

const LeaderboardConfig& GameService::SetupOf(const std::string& code) const {
    for (const auto& setup : config.leaderboards) {
        if (setup.shortCode == code) {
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

std::optional<Response> GameService::PostPlay(const std::string& code, const json& attributes,
                                              std::int64_t playerId, bool mayBlock, const Reply* later) {
    const auto& setup = SetupOf(code);
    // A daily play's rank is read from the database.
    if (!mayBlock && (!later || setup.mode == DailyMode ||
                      !FindBoard(code, PeriodsOf(code).back(), NowMicros(), false)->InMemory())) {
        throw NeedsWorker{};
    }
    const auto& play = attributes["PLAY"];
    // The body's limit lets such a record through only when an operator raised it.
    if (play.is_object() && play.contains("taps") && play["taps"].is_array() &&
        play["taps"].size() > protocol::MaxRecordTaps) {
        return Refused(error::PlayTooLarge, "the record holds " + std::to_string(play["taps"].size()) +
                                                " taps, at most " + std::to_string(protocol::MaxRecordTaps));
    }
    auto read = protocol::ReadPlayRecord(play);
    if (!read.record) {
        return Refused(error::PlayMalformed, "\"PLAY\" is no play record: " + read.error);
    }
    if (auto fault = RecordFault(setup, *read.record, attributes)) {
        return fault;
    }
    // Replayed before the ticket is spent, answered after: the ticket's refusal comes first.
    auto checked = std::make_shared<CheckedPlay>();
    checked->record = std::move(*read.record);
    checked->replay =
        rules::Replay(checked->record, rules::ReplayLimits{config.minTapGapMs, protocol::MaxRecordTaps});
    const auto& record = checked->record;
    if (record.offline) {
        if (setup.mode == DailyMode) {
            return Refused(error::TicketUnknown,
                           "the daily board ranks only plays dealt with the day's ticket");
        }
        return AfterSpend(code, *checked, playerId, SpentTicket{TicketSpend::Spent, {}}, later);
    }
    if (record.ticket.empty()) {
        return Refused(error::TicketUnknown, "the record carries no ticket and is not an offline play");
    }
    TicketSpendRequest spend{Credentials::HashToken(record.ticket), playerId, record.mode, record.seed,
                             NowMicros()};
    // A verified play off the daily board: its ticket is spent in the transaction that writes its score.
    if (setup.mode != DailyMode && checked->replay.Verified()) {
        return RankScore(code, playerId, checked->replay.score, protocol::WritePlayRecordText(record),
                         json{{"verifiedScore", checked->replay.score}}, mayBlock, later, std::move(spend));
    }
    return SpendThenAnswer(code, checked, playerId, std::move(spend), later);
}

std::optional<Response> GameService::SpendThenAnswer(const std::string& code,
                                                     const std::shared_ptr<const CheckedPlay>& checked,
                                                     std::int64_t playerId, TicketSpendRequest spend,
                                                     const Reply* later) {
    if (later) {
        tickets.Submit(std::move(spend), [this, code, checked, playerId,
                                          reply = *later](const std::optional<SpentTicket>& spent) {
            std::optional<Response> response;
            try {
                response = AfterSpend(code, *checked, playerId, spent, &reply);
            } catch (const std::exception& e) {
                log.Error("internal", {{"route", "/v1/event"}, {"what", e.what()}});
                response = Error(500, error::Internal, "the server could not complete the request");
            }
            if (response) {
                reply(std::move(*response));
            }
        });
        return std::nullopt;
    }
    std::promise<std::optional<SpentTicket>> committed;
    auto outcome = committed.get_future();
    tickets.Submit(std::move(spend),
                   [&committed](const std::optional<SpentTicket>& spent) { committed.set_value(spent); });
    return AfterSpend(code, *checked, playerId, outcome.get(), nullptr);
}

std::optional<Response> GameService::AfterSpend(const std::string& code, const CheckedPlay& play,
                                                std::int64_t playerId,
                                                const std::optional<SpentTicket>& spent, const Reply* later) {
    if (!spent) {
        return Error(500, error::Internal, "the server could not complete the request; nothing was changed");
    }
    if (auto refusal = TicketRefusal(spent->outcome)) {
        return refusal;
    }
    // From here the ticket is spent whatever the replay found: a refused play cannot be tried again with
    // the same ticket, edited until it passes.
    if (!play.replay.Verified()) {
        log.Info("play_refused", {{"player", playerId},
                                  {"board", code},
                                  {"fault", CodeOf(play.replay.fault)},
                                  {"tap", play.replay.tap}});
        return Refused(CodeOf(play.replay.fault), play.replay.message);
    }
    if (!spent->ticket.day.empty()) {
        return PostDailyScore(code, play, spent->ticket, playerId);
    }
    // May block: off the network threads (a worker, or the ticket commit's thread, which only blocks when
    // a new period's board has to be made), and with a later the write is answered later anyway.
    return RankScore(code, playerId, play.replay.score, protocol::WritePlayRecordText(play.record),
                     json{{"verifiedScore", play.replay.score}}, true, later);
}

std::optional<Response> GameService::PostDailyScore(const std::string& code, const CheckedPlay& play,
                                                    const PlayTicket& ticket, std::int64_t playerId) {
    const auto score = play.replay.score;
    json extra = {{"verifiedScore", score}};
    bool newBest = false;
    if (ticket.ranked) {
        // The attempt ranks in its ticket's day, also when it is submitted after midnight.
        const auto dayStart = DayStart(ticket.day);
        const auto now = std::clamp(DailyNow(), dayStart, *PeriodEnd(Period::Day, dayStart) - 1);
        auto committed = Write(BatchedWrite{BatchedWrite::Kind::Score, playerId, now, code, score, "", "", 0,
                                            protocol::WritePlayRecordText(play.record), std::nullopt},
                               true, nullptr, extra);
        if (!committed || committed->status != 200) {
            return committed;
        }
        newBest = json::parse(committed->body)["scriptData"]["newBest"].get<bool>();
    }
    json daily = {{"date", ticket.day}, {"ranked", ticket.ranked}};
    if (const auto rank = StoredRank(CurrentPeriod(code, Period::Day, DayStart(ticket.day)), playerId)) {
        daily["rank"] = *rank;
    }
    extra["newBest"] = newBest;
    extra["daily"] = std::move(daily);
    return Json(200, {{"scriptData", std::move(extra)}});
}

} // namespace zeroin::server
