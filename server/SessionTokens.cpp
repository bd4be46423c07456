#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

namespace zeroin::server {

std::optional<std::string> GameService::BearerToken(const Request& request) const {
    constexpr std::string_view prefix = "Bearer ";
    if (!request.authorization.starts_with(prefix)) {
        return std::nullopt;
    }
    auto token = request.authorization.substr(prefix.size());
    if (token.size() != 43) {
        return std::nullopt;
    }
    return token;
}

std::optional<std::int64_t> GameService::SessionPlayer(const Request& request, bool mayBlock) {
    const auto token = BearerToken(request);
    if (!token) {
        return std::nullopt;
    }
    const auto hash = Credentials::HashToken(*token);
    const auto now = NowMicros();
    if (const auto cached = sessions.Find(hash, now)) {
        return cached;
    }
    if (!mayBlock) {
        throw NeedsWorker{};
    }
    const auto generation = sessions.Generation();
    const auto session = storage.FindSession(hash, now);
    if (!session) {
        return std::nullopt;
    }
    sessions.Put(hash, session->playerId, session->expiresAt, generation);
    return session->playerId;
}

Response GameService::SignedIn(const AccountRecord& account) {
    const auto token = Credentials::NewToken();
    const auto now = NowMicros();
    PurgeNowAndThen(now);
    const auto expiresAt = now + Micros(config.sessionTtlSeconds);
    const auto hash = Credentials::HashToken(token);
    const auto generation = sessions.Generation();
    storage.CreateSession(hash, account.id, expiresAt);
    sessions.Put(hash, account.id, expiresAt, generation);
    return Json(200, {{"playerId", std::to_string(account.id)},
                      {"displayName", account.displayName},
                      {"authToken", token},
                      {"expiresAt", expiresAt / 1000000}});
}

void GameService::PurgeNowAndThen(std::int64_t now) {
    // Expired sessions and spent lockout entries are deleted at most every ten minutes, by one request.
    constexpr std::int64_t interval = 600LL * 1000000;
    auto last = lastPurge.load();
    if (now - last < interval || !lastPurge.compare_exchange_strong(last, now)) {
        return;
    }
    storage.PurgeExpired(now, Micros(config.lockoutWindowSeconds));
}

} // namespace zeroin::server
