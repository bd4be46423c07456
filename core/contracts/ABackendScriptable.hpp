#pragma once

#include "core/CustomScriptableObject.hpp"
#include "core/Event.hpp"
#include "core/contracts/BackendDataType.hpp"
#include "core/contracts/BackendRecord.hpp"
#include "core/contracts/LeaderboardEntry.hpp"
#include "core/contracts/UserInfo.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zeroin {

// The game's gateway to the player account, the leaderboards and the storage of records. Results come
// through success and failure callbacks, either of which may be empty; account changes through the events.
class ABackendScriptable : public CustomScriptableObject {
public:
    using Callback = std::function<void()>;
    using TopEntries = std::map<std::string, std::vector<LeaderboardEntry>>;
    using PlayerEntries = std::map<std::string, LeaderboardEntry>;
    using TopEntriesCallback = std::function<void(const TopEntries&)>;
    using PlayerEntriesCallback = std::function<void(const PlayerEntries&)>;
    using LoadCallback = std::function<void(const RecordData&)>;
    // A player's kept best play on a board, to be watched: the record as the service keeps it, in its
    // JSON text, read and replayed by whoever shows it.
    struct KeptPlay {
        std::string leaderboardShortCode;
        std::string userId;
        std::string userName;
        std::int64_t score = 0;
        std::string record;
    };
    using KeptPlayCallback = std::function<void(const KeptPlay&)>;
    // What the service said of the player's day in the daily challenge, in its latest reply to a Daily
    // score: the UTC date, whether the attempt was the ranked one (a later one is practice), the rank of
    // the ranked attempt (0 when there is none).
    struct DailyStanding {
        std::string date;
        bool ranked = false;
        std::int64_t rank = 0;
        // The score submitted with it.
        std::int64_t score = 0;
        // Counts the replies, so that a screen can tell a new one from the last play's.
        std::uint64_t replies = 0;
    };

    // The service's seed for one play and the single-use ticket that binds it to the player and mode.
    struct PlayTicket {
        std::uint32_t seed = 0;
        std::string ticket;
        // Unix seconds.
        std::int64_t expiresAt = 0;
        // The daily challenge's: the UTC day, and whether this attempt is the ranked one of that day.
        std::string daily;
        bool ranked = false;
    };
    using TicketCallback = std::function<void(const PlayTicket&)>;

    ABackendScriptable() { ResetOnPlayMode = true; }

    // Handlers run in the order they subscribed.
    Event<> OnAvailable;
    Event<> OnAuthenticated;
    Event<> OnRegistered;
    Event<> OnSignOut;
    Event<> OnReset;

    virtual const zeroin::UserInfo& UserInfo() const = 0;
    // By leaderboard short code; a query replaces only its own entry.
    virtual const TopEntries& TopLeaderboardEntries() const = 0;
    virtual const PlayerEntries& PlayerLeaderboardEntry() const = 0;
    // The account screen shows it every frame.
    virtual const std::string& StatusInfo() const = 0;
    virtual bool IsAvailable() const = 0;
    virtual bool IsAuthenticated() const = 0;
    // Whether a save has been sent and not yet answered; quitting waits a while for it.
    virtual bool HasPendingSaves() const = 0;

    virtual void Initialize() = 0;
    virtual void RegisterOrAuthenticate(const std::string& userName, const std::string& password,
                                        const std::string& displayName, Callback onSuccess,
                                        Callback onFailed) = 0;
    // A board's rows in a period: "all" (all time), "week" (since Monday 00:00 UTC) or "day" (the UTC date).
    virtual void GetTopLeaderboardEntries(const std::string& leaderboardShortCode, std::int32_t entryCount,
                                          const std::string& period, TopEntriesCallback onSuccess,
                                          Callback onFail) = 0;
    virtual void GetPlayerLeaderboardEntry(const std::vector<std::string>& leaderboardShortCode,
                                           const std::string& period, PlayerEntriesCallback onSuccess,
                                           Callback onFail) = 0;
    // The kept play of a row's player in a period ("all", "week" or "day"); fails when there is none.
    virtual void GetKeptPlay(const std::string& leaderboardShortCode, const std::string& userId,
                             const std::string& period, KeptPlayCallback onSuccess, Callback onFail) = 0;
    // playRecord: the JSON text of the record of the play that reached the score (empty: none kept).
    virtual void SubmitScoreToLeaderboard(const std::string& leaderboardEventCode, std::int64_t score,
                                          const std::string& playRecord, Callback onSuccess,
                                          Callback onFail) = 0;
    // A ticket for the next play of the mode; only a signed-in account online gets one, else onFail.
    virtual void StartPlay(const std::string& mode, TicketCallback onSuccess, Callback onFail) = 0;
    virtual void LoadData(const std::string& key, const RecordKind& type, BackendDataType dataType,
                          LoadCallback onSuccess, Callback onFail) = 0;
    virtual void SaveData(const std::string& key, const RecordData& data, BackendDataType dataType,
                          Callback onSuccess, Callback onFail) = 0;
    virtual void SignOut() = 0;
    // Deletes the signed-in player's account with everything the service keeps for it, then counts as
    // signed out. The progress on the device stays. A failure deletes nothing here either.
    virtual void DeleteAccount(Callback onSuccess, Callback onFail) = 0;
    // Whether a load of the key awaits its answer. The device's files answer before the load returns.
    virtual bool IsLoadPending(const std::string& /*key*/) const { return false; }

    // Where the game can be got, named at the end of a shared score: settings of the deployment. A game
    // on the device alone knows of none.
    struct StoreLinks {
        std::string playStore;
        std::string appStore;
    };
    virtual StoreLinks GameLinks() const { return {}; }
    virtual const DailyStanding& LastDailyStanding() const = 0;

protected:
    void RaiseOnAvailable() { OnAvailable.Raise(); }
    void RaiseOnAuthenticated() { OnAuthenticated.Raise(); }
    void RaiseOnRegistered() { OnRegistered.Raise(); }
    void RaiseOnSignOut() { OnSignOut.Raise(); }
    void RaiseOnReset() { OnReset.Raise(); }
};

} // namespace zeroin
