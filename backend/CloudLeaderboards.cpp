#include "backend/Callbacks.hpp"
#include "backend/CloudBackend.hpp"
#include "core/ADebugger.hpp"

#include <utility>

namespace zeroin {

namespace {

using platform::Json;
using platform::ServiceReply;

std::int64_t NumberOr0(const Json& row, const char* member) {
    const auto found = row.find(member);
    return found != row.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

std::string TextOr(const Json& row, const char* member, const std::string& fallback) {
    const auto found = row.find(member);
    return found != row.end() && found->is_string() ? found->get<std::string>() : fallback;
}

} // namespace

void CloudBackend::GetTopLeaderboardEntries(const std::string& leaderboardShortCode, std::int32_t entryCount,
                                            const std::string& period, TopEntriesCallback onSuccess,
                                            Callback onFail) {
    client->GetTopEntries(
        leaderboardShortCode, entryCount, period,
        [this, leaderboardShortCode, onSuccess = std::move(onSuccess),
         onFail = std::move(onFail)](const ServiceReply& reply) {
            const std::string code = reply.ok ? reply.Text("leaderboardShortCode") : leaderboardShortCode;
            if (!reply.ok) {
                Debugger->Log(DebuggerType::Log, "Error retrieving {0} leaderboard entry.", {code});
                Call(onFail);
                return;
            }
            Debugger->Log(DebuggerType::Log, "Successfully retrieved {0} leaderboard entries.", {code});
            std::vector<LeaderboardEntry> entries;
            for (const auto& row : reply.body["data"]) {
                entries.push_back({NumberOr0(row, "rank"), NumberOr0(row, "SCORE"),
                                   TextOr(row, "userName", ""), TextOr(row, "city", ""),
                                   TextOr(row, "country", ""), TextOr(row, "userId", "")});
            }
            topLeaderboardEntries[code] = std::move(entries);
            if (onSuccess) {
                onSuccess(topLeaderboardEntries);
            }
        });
}

void CloudBackend::GetPlayerLeaderboardEntry(const std::vector<std::string>& leaderboardShortCode,
                                             const std::string& period, PlayerEntriesCallback onSuccess,
                                             Callback onFail) {
    client->GetPlayerEntries(
        leaderboardShortCode, period,
        [this, codes = leaderboardShortCode, onSuccess = std::move(onSuccess),
         onFail = std::move(onFail)](const ServiceReply& reply) {
            if (!reply.ok) {
                Debugger->Log(DebuggerType::Log, "Error retrieving player leaderboard entry.", {});
                Call(onFail);
                return;
            }
            const Json& data = reply.body["data"];
            Debugger->Log(DebuggerType::Log, "Successfully retrieved player leaderboard entry. {0}",
                          {data.dump()});
            for (const auto& code : codes) {
                const auto row = data.find(code);
                if (row == data.end()) {
                    Debugger->Log(DebuggerType::Log, "Player leaderboard: NULL", {});
                    continue;
                }
                // The rank is read as a 32-bit number and widened.
                const auto rank = static_cast<std::int32_t>(NumberOr0(*row, "rank"));
                playerLeaderboardEntry[code] = {rank,
                                                NumberOr0(*row, "SCORE"),
                                                TextOr(*row, "userName", ""),
                                                TextOr(*row, "city", ""),
                                                TextOr(*row, "country", ""),
                                                TextOr(*row, "userId", "")};
            }
            if (onSuccess) {
                onSuccess(playerLeaderboardEntry);
            }
        });
}

void CloudBackend::GetKeptPlay(const std::string& leaderboardShortCode, const std::string& userId,
                               const std::string& period, KeptPlayCallback onSuccess, Callback onFail) {
    client->GetKeptPlay(leaderboardShortCode, userId, period,
                        [this, leaderboardShortCode, userId, onSuccess = std::move(onSuccess),
                         onFail = std::move(onFail)](const ServiceReply& reply) {
                            if (!reply.ok) {
                                Debugger->Log(DebuggerType::Log, "No kept play of {0} on {1}.",
                                              {userId, leaderboardShortCode});
                                Call(onFail);
                                return;
                            }
                            KeptPlay play{leaderboardShortCode, userId, TextOr(reply.body, "userName", ""),
                                          NumberOr0(reply.body, "SCORE"), reply.body["play"].dump()};
                            if (onSuccess) {
                                onSuccess(play);
                            }
                        });
}

void CloudBackend::ReadDailyStanding(const ServiceReply& reply, std::int64_t score) {
    const auto script = reply.body.find("scriptData");
    if (script == reply.body.end() || !script->is_object()) {
        return;
    }
    const auto daily = script->find("daily");
    if (daily == script->end() || !daily->is_object()) {
        return;
    }
    const auto ranked = daily->find("ranked");
    dailyStanding = {TextOr(*daily, "date", ""),
                     ranked != daily->end() && ranked->is_boolean() && ranked->get<bool>(),
                     NumberOr0(*daily, "rank"),
                     // The score the service's replay reached, which it ranked.
                     script->contains("verifiedScore") ? NumberOr0(*script, "verifiedScore") : score,
                     dailyStanding.replies + 1};
}

void CloudBackend::StartPlay(const std::string& mode, TicketCallback onSuccess, Callback onFail) {
    // Without an account the play is dealt on the device's own seed; asking would only be refused.
    if (!client->IsSignedIn()) {
        Call(onFail);
        return;
    }
    client->StartPlay(
        mode, [onSuccess = std::move(onSuccess), onFail = std::move(onFail)](const ServiceReply& reply) {
            if (!reply.ok) {
                Call(onFail);
                return;
            }
            PlayTicket ticket;
            ticket.seed = reply.body["seed"].get<std::uint32_t>();
            ticket.ticket = reply.body["ticket"].get<std::string>();
            ticket.expiresAt = NumberOr0(reply.body, "expiresAt");
            ticket.daily = TextOr(reply.body, "daily", "");
            const auto ranked = reply.body.find("ranked");
            ticket.ranked = ranked != reply.body.end() && ranked->is_boolean() && ranked->get<bool>();
            if (onSuccess) {
                onSuccess(ticket);
            }
        });
}

void CloudBackend::SubmitScoreToLeaderboard(const std::string& leaderboardEventCode, std::int64_t score,
                                            const std::string& playRecord, Callback onSuccess,
                                            Callback onFail) {
    Json attributes{{"SCORE", score}};
    if (!playRecord.empty()) {
        // The record goes as an object, for the service to play again before it ranks the score.
        auto play = Json::parse(playRecord, nullptr, false);
        if (play.is_object()) {
            attributes["PLAY"] = std::move(play);
        } else {
            Debugger->Log(DebuggerType::Error,
                          "The record of the play for {0} is no JSON object; sent without it.",
                          {leaderboardEventCode});
        }
    }
    client->SendEvent(
        // A score only ever raises the player's best, so the same submission twice changes nothing.
        leaderboardEventCode, attributes, platform::ServiceClient::Repeat::Safe,
        platform::ServiceClient::Order::Any,
        [this, leaderboardEventCode, score, onSuccess = std::move(onSuccess),
         onFail = std::move(onFail)](const ServiceReply& reply) {
            if (reply.ok) {
                Debugger->Log(DebuggerType::Log, "Score submit to {0} successful!", {leaderboardEventCode});
                ReadDailyStanding(reply, score);
                Call(onSuccess);
            } else {
                Debugger->Log(DebuggerType::Log, "Score submit to {0} failed!", {leaderboardEventCode});
                Call(onFail);
            }
        });
}

} // namespace zeroin
