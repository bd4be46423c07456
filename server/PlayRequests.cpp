#include "rules/RankedModes.hpp"
#include "server/BodyFields.hpp"
#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

constexpr const char* DailyMode = "Daily";
constexpr const char* DailyBoardCode = "LEADERBOARD_DAILY";

} // namespace

std::int64_t DayStart(const std::string& day) {
    int year = 0;
    unsigned month = 0;
    unsigned dayOfMonth = 0;
    if (std::sscanf(day.c_str(), "%d-%u-%u", &year, &month, &dayOfMonth) != 3) {
        throw std::invalid_argument("not a date: " + day);
    }
    const std::chrono::sys_days days{std::chrono::year{year} / std::chrono::month{month} /
                                     std::chrono::day{dayOfMonth}};
    return std::chrono::duration_cast<std::chrono::microseconds>(days.time_since_epoch()).count();
}

std::int64_t GameService::DailyNow() const {
    return NowMicros() + Micros(config.dailyClockOffsetSeconds);
}

std::string GameService::DailyDay() const {
    return DateOf(DailyNow());
}

std::int64_t GameService::DailySeedOf(const std::string& day) {
    {
        const std::lock_guard lock(dailyMutex);
        if (const auto found = dailySeeds.find(day); found != dailySeeds.end()) {
            return found->second;
        }
    }
    // Drawn when the day's first ticket is asked for, never before: nobody can know a later day's.
    const auto seed = storage.DailySeed(day, Credentials::NewSeed());
    const std::lock_guard lock(dailyMutex);
    if (dailySeeds.size() > 8) {
        dailySeeds.clear(); // only today's (and around midnight yesterday's) are asked for
    }
    dailySeeds[day] = seed;
    return seed;
}

Response GameService::StartPlay(const json& body, std::int64_t playerId) {
    const auto& mode = StringField(body, "mode");
    if (!rules::FindRankedMode(mode)) {
        return Error(400, error::UnknownMode, "no ranked mode has this name", {{"mode", mode}});
    }
    const auto now = NowMicros();
    PurgeNowAndThen(now);
    PlayTicket ticket{playerId, mode, Credentials::NewSeed(), now + Micros(config.ticketTtlSeconds),
                      "",       false};
    if (mode == DailyMode) {
        ticket.day = DailyDay();
        ticket.seed = DailySeedOf(ticket.day);
    }
    const auto text = Credentials::NewToken();
    const auto stored = storage.CreateTicket(Credentials::HashToken(text), ticket);
    json reply = {{"seed", stored.seed}, {"ticket", text}, {"expiresAt", stored.expiresAt / 1000000}};
    if (!stored.day.empty()) {
        reply["daily"] = stored.day;
        reply["ranked"] = stored.ranked;
    }
    return Json(200, reply);
}

Response GameService::KeptPlay(const json& body) {
    const auto& code = StringField(body, "leaderboardShortCode");
    const auto& user = StringField(body, "userId");
    if (!FindBoard(code)) {
        return Error(400, error::UnknownLeaderboard, "no leaderboard has this short code",
                     {{"leaderboardShortCode", code}});
    }
    std::int64_t playerId = 0;
    const auto [end, fault] = std::from_chars(user.data(), user.data() + user.size(), playerId);
    if (user.empty() || fault != std::errc() || end != user.data() + user.size() || playerId <= 0) {
        throw FieldError{"userId", "a player id (a string of digits)"};
    }
    auto period = DefaultPeriod(code);
    if (body.contains("period")) {
        const auto named =
            body["period"].is_string() ? ParsePeriod(body["period"].get<std::string>()) : std::nullopt;
        const auto& periods = PeriodsOf(code);
        if (!named || std::find(periods.begin(), periods.end(), *named) == periods.end()) {
            throw FieldError{"period", "one of the board's periods (\"all\", \"week\", \"day\")"};
        }
        period = *named;
    }
    const auto now = period == Period::Day && code == DailyBoardCode ? DailyNow() : NowMicros();
    const auto kept = storage.KeptPlayOf(CurrentPeriod(code, period, now), playerId);
    const auto profiles = kept ? storage.Profiles({playerId}) : std::vector<Profile>{};
    if (!kept || profiles.empty()) {
        return Error(404, error::NotFound, "this player keeps no play on this board in this period");
    }
    auto play = json::parse(kept->play, nullptr, false);
    if (play.is_discarded()) {
        throw StorageError("a kept play is not JSON");
    }
    return Json(200, {{"leaderboardShortCode", code},
                      {"userId", user},
                      {"userName", profiles.front().displayName},
                      {"SCORE", kept->score},
                      {"period", PeriodName(period)},
                      {"play", std::move(play)}});
}

} // namespace zeroin::server
