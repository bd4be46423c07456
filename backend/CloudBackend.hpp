#pragma once

#include "backend/DefaultBackend.hpp"
#include "platform/network/ServiceClient.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace zeroin {

// The backend on the game-backend service: accounts, leaderboards and a cloud copy of the progress, with
// the device's files beneath. Cloud replies arrive later, on the main thread. The sign-in and the account
// are in CloudBackend.cpp, the leaderboards in CloudLeaderboards.cpp, the cloud copy in CloudProgress.cpp.
class CloudBackend : public DefaultBackend {
public:
    // The service's base address: https, or http to this device only.
    std::string ServiceAddress = "http://127.0.0.1:8088";
    // The deployment's two store links; while unset, the game's web page that the service serves.
    std::string PlayStoreLink;
    std::string AppStoreLink;

    void Load(const platform::AuthoredFields& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsAvailable() const override;
    bool IsAuthenticated() const override;
    bool HasPendingSaves() const override { return pendingCloudSaves > 0; }

    void RegisterOrAuthenticate(const std::string& userName, const std::string& password,
                                const std::string& displayName, Callback onSuccess, Callback onFail) override;
    void GetTopLeaderboardEntries(const std::string& leaderboardShortCode, std::int32_t entryCount,
                                  const std::string& period, TopEntriesCallback onSuccess,
                                  Callback onFail) override;
    void GetPlayerLeaderboardEntry(const std::vector<std::string>& leaderboardShortCode,
                                   const std::string& period, PlayerEntriesCallback onSuccess,
                                   Callback onFail) override;
    void GetKeptPlay(const std::string& leaderboardShortCode, const std::string& userId,
                     const std::string& period, KeptPlayCallback onSuccess, Callback onFail) override;
    void StartPlay(const std::string& mode, TicketCallback onSuccess, Callback onFail) override;
    void SubmitScoreToLeaderboard(const std::string& leaderboardEventCode, std::int64_t score,
                                  const std::string& playRecord, Callback onSuccess,
                                  Callback onFail) override;
    void LoadData(const std::string& key, const RecordKind& type, BackendDataType dataType,
                  LoadCallback onSuccess, Callback onFail) override;
    void SaveData(const std::string& key, const RecordData& data, BackendDataType dataType,
                  Callback onSuccess, Callback onFail) override;
    void SignOut() override;
    void DeleteAccount(Callback onSuccess, Callback onFail) override;
    bool IsLoadPending(const std::string& key) const override;
    StoreLinks GameLinks() const override;

protected:
    void Reset() override;

    bool isAutoLogin = false;

private:
    struct Flow;
    // A cloud load, kept while its reply is awaited and after it failed, to be sent again.
    struct CloudLoadRequest {
        RecordKind type;
        LoadCallback onSuccess;
        Callback onFail;
        // The device copy was read for this load: the later of the two copies wins.
        bool deviceCopyCompetes = false;
    };

    void OnAuthenticationReply(const std::shared_ptr<Flow>& flow, const platform::ServiceReply& reply);
    void Register(const std::shared_ptr<Flow>& flow);
    void OnRegistrationReply(const std::shared_ptr<Flow>& flow, const platform::ServiceReply& reply);
    void SignedIn(const std::shared_ptr<Flow>& flow, const platform::ServiceReply& reply);
    void CloudLoad(const std::string& key, CloudLoadRequest request);
    void OnCloudLoadReply(const std::string& key, const CloudLoadRequest& request,
                          const platform::ServiceReply& reply);
    void CloudLoadFailed(const std::string& key, const CloudLoadRequest& request, const std::string& why);
    void RetryFailedCloudLoads();
    // The device copy of the key, as last read or written, becomes the cloud copy.
    void SendDeviceCopy(const std::string& key, const RecordKind& type);
    void OnAvailabilityChanged(bool available);
    void CloudSave(const std::string& key, const RecordData& data, Callback onSuccess, Callback onFail);
    // A Daily score's reply says where the day's ranked attempt stands.
    void ReadDailyStanding(const platform::ServiceReply& reply, std::int64_t score);

    std::unique_ptr<platform::ServiceClient> client;
    // Keys whose cloud copy this account may overwrite: its copy was loaded (or it has none) since the
    // sign-in, or the account is new. Until then a save would replace a copy the game has not seen.
    std::set<std::string> cloudKeysInSync;
    bool isNewAccount = false;
    int pendingCloudSaves = 0;
    std::set<std::string> cloudLoadsInFlight;
    // Keys whose load by the game has had no answer yet; a load sent again does not count.
    std::set<std::string> unansweredLoads;
    // Loads that got no usable answer; sent again when the service is back, or when a save needs them.
    std::map<std::string, CloudLoadRequest> failedCloudLoads;
};

} // namespace zeroin
