#include "rules/RankedModes.hpp"
#include "server/BodyFields.hpp"
#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

#include <chrono>
#include <cstdio>

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

constexpr const char* DailyMode = "Daily";

std::string DayText(std::int64_t micros) {
    const auto days = std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::microseconds>(std::chrono::microseconds(micros)));
    const std::chrono::year_month_day date{days};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

} // namespace

std::string GameService::DailyDay() const {
    return DayText(NowMicros() + Micros(config.dailyClockOffsetSeconds));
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

} // namespace zeroin::server
