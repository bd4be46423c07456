#pragma once

#include "platform/data/Json.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// One reply of the game-backend service, or the failure to get one.
struct ServiceReply {
    bool ok = false;
    // The HTTP status; 0 when no complete reply arrived.
    long status = 0;
    // The reply object: on success the answer, on an error reply the whole reply (it may carry "playerId").
    Json body = Json::object();
    // The error object of an error reply. A failure without a usable reply gets one of its own, with the
    // codes "UNREACHABLE", "TIMEOUT", "BAD_REPLY", "BAD_ADDRESS" or "NOT_SIGNED_IN".
    Json error = Json::object();

    // The member as text, or empty when the reply has none or it is not text.
    std::string Text(std::string_view member) const;
    std::string ErrorText(std::string_view member) const;
};

// The game's view of the hosted game-backend service. Every request gets exactly one reply, success or
// error, delivered later on the main thread by the frame loop; none runs after Shutdown.
class ServiceClient {
public:
    using ReplyHandler = std::function<void(const ServiceReply&)>;
    using AvailabilityHandler = std::function<void(bool)>;

    ServiceClient() = default;
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;
    virtual ~ServiceClient() = default;

    // Whether the service answers now; the handler is told on the main thread whenever that changes.
    virtual bool IsAvailable() const = 0;
    virtual void SetAvailabilityHandler(AvailabilityHandler handler) = 0;

    // Whether a signed-in player is held, also one restored from an earlier run.
    virtual bool IsSignedIn() const = 0;

    // A success reply carries "playerId" and "displayName", and signs the player in.
    virtual void Authenticate(const std::string& userName, const std::string& password,
                              ReplyHandler onReply) = 0;
    virtual void Register(const std::string& userName, const std::string& password,
                          const std::string& displayName, ReplyHandler onReply) = 0;

    // Whether the service would end in the same state if it got a request twice: only such a request may
    // be sent again by the transport when a kept connection closes before its reply.
    enum class Repeat { Unsafe, Safe };

    // Whether the request may reach the service while requests sent before it are still unanswered.
    // Successive saves of one copy wait (AfterEarlier), so that they land in the order they were made.
    enum class Order { Any, AfterEarlier };

    // A custom event of the signed-in player; a success reply carries the object "scriptData".
    virtual void SendEvent(const std::string& eventKey, const Json& attributes, Repeat repeat, Order order,
                           ReplyHandler onReply) = 0;

    // A seed and ticket for one play of the mode by the signed-in player: a success carries "seed" (32
    // bits), "ticket" and "expiresAt", and for the daily challenge "daily" and "ranked".
    virtual void StartPlay(const std::string& mode, ReplyHandler onReply) = 0;

    // A success carries "leaderboardShortCode" and the array of row objects "data". The period is "all",
    // "week" or "day".
    virtual void GetTopEntries(const std::string& leaderboardShortCode, std::int64_t entryCount,
                               const std::string& period, ReplyHandler onReply) = 0;
    void GetTopEntries(const std::string& leaderboardShortCode, std::int64_t entryCount,
                       ReplyHandler onReply) {
        GetTopEntries(leaderboardShortCode, entryCount, "all", std::move(onReply));
    }
    // The signed-in player's rows: a success carries the object "data", one member per leaderboard with a
    // row.
    virtual void GetPlayerEntries(const std::vector<std::string>& leaderboardShortCodes,
                                  const std::string& period, ReplyHandler onReply) = 0;
    void GetPlayerEntries(const std::vector<std::string>& leaderboardShortCodes, ReplyHandler onReply) {
        GetPlayerEntries(leaderboardShortCodes, "all", std::move(onReply));
    }

    // A player's kept best play on a board in a period ("all", "week", "day"): a success carries
    // "userName", "SCORE" and the record object "play". Asked without the session.
    virtual void GetKeptPlay(const std::string& leaderboardShortCode, const std::string& userId,
                             const std::string& period, ReplyHandler onReply) = 0;

    // Deletes the signed-in player's account at the service with all it keeps for it; a success reply
    // carries "deleted" and forgets the player here too. Never sent twice by the transport.
    virtual void DeleteAccount(ReplyHandler onReply) = 0;

    // Forgets the signed-in player, here and at the service.
    virtual void Reset() = 0;
    // Stops talking to the service; pending requests are dropped. A later request connects again.
    virtual void Disconnect() = 0;
    // Disconnects for good: nothing more is sent and no handler runs any more.
    virtual void Shutdown() = 0;
};

} // namespace zeroin::platform
