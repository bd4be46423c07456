#include "backend/CloudBackend.hpp"

#include "core/ADebugger.hpp"
#include "core/ActionQueue.hpp"
#include "modes/Utilities.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/network/HttpServiceClient.hpp"
#include "platform/os/FileSystem.hpp"
#include "protocol/ErrorCodes.hpp"

#include <utility>

namespace zeroin {

namespace {

using platform::Json;
using platform::ServiceReply;

void Call(const std::function<void()>& callback) {
    if (callback) {
        callback();
    }
}

std::int64_t NumberOr0(const Json& row, const char* member) {
    const auto found = row.find(member);
    return found != row.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

std::string TextOr(const Json& row, const char* member, const std::string& fallback) {
    const auto found = row.find(member);
    return found != row.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// The save time a record carries, 0 without one.
std::int64_t DataTimestampOf(const Json& record) {
    const auto found = record.is_object() ? record.find("DataTimestamp") : record.end();
    return found != record.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

std::string PlayerId(const ServiceReply& reply) {
    return reply.Text("playerId");
}

} // namespace

// One sign-in: what the player typed and the caller's callbacks, until the last reply is handled.
struct CloudBackend::Flow {
    std::string userName;
    std::string password;
    std::string displayName;
    Callback onSuccess;
    Callback onFail;
};

void CloudBackend::Load(const platform::AuthoredFields& fields) {
    DefaultBackend::Load(fields);
    fields.Read("isAutoLogin", isAutoLogin);
    fields.Read("ServiceAddress", ServiceAddress);
}

void CloudBackend::OnEnable() {
    DefaultBackend::OnEnable();
    platform::HttpServiceClient::Options options;
    options.address = ServiceAddress;
    try {
        options.sessionFile =
            platform::EngineContext::Current().RunningEngine().GetApplication().PersistentDataPath() /
            "ServiceSession.json";
    } catch (const platform::FileError& failure) {
        // The service still serves this run; only the sign-in cannot be kept for the next one.
        Debugger->Log(DebuggerType::Warning, "The sign-in cannot be kept on this device: {0}",
                      {std::string(failure.what())});
    }
    options.mainThread = platform::EngineContext::Current().RunningEngine().MainThread();
    client = std::make_unique<platform::HttpServiceClient>(std::move(options));
    client->SetAvailabilityHandler([this](bool available) { OnAvailabilityChanged(available); });
    // Without automatic sign-in every launch starts signed out, whoever the client still holds.
    // FIXME: that sign-out writes the default UserInfoData before the stored one has been read.
    if (!isAutoLogin) {
        SignOut();
    }
    Reset();
    // A player the client restored counts from the start, so the first load of the run reads their copy.
    IsAuthenticated();
}

void CloudBackend::OnAvailabilityChanged(bool available) {
    isAvailable = available;
    if (available) {
        RetryFailedCloudLoads();
    }
}

void CloudBackend::OnDisable() {
    if (client) {
        client->Disconnect();
        client->Shutdown();
    }
    Reset();
}

void CloudBackend::Reset() {
    DefaultBackend::Reset();
    isAvailable = false;
    cloudKeysInSync.clear();
    isNewAccount = false;
    cloudLoadsInFlight.clear();
    unansweredLoads.clear();
    failedCloudLoads.clear();
}

bool CloudBackend::IsAvailable() const {
    isAvailable = client && client->IsAvailable();
    return isAvailable;
}

bool CloudBackend::IsAuthenticated() const {
    isAuthenticated = client && client->IsSignedIn();
    return isAuthenticated;
}

void CloudBackend::RegisterOrAuthenticate(const std::string& userName, const std::string& password,
                                          const std::string& displayName, Callback onSuccess,
                                          Callback onFail) {
    statusInfo = StatusAuthenticating;
    if (!Utilities::IsEmailValid(userName)) {
        statusInfo = StatusNotValidEmailAddress;
        Call(onFail);
        return;
    }
    auto flow = std::make_shared<Flow>();
    flow->userName = userName;
    flow->password = password;
    flow->displayName = displayName;
    flow->onFail = std::move(onFail);
    flow->onSuccess = [this, onSuccess = std::move(onSuccess)] {
        Call(onSuccess);
        DefaultBackend::SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr,
                                 nullptr);
    };
    client->Authenticate(userName, password,
                         [this, flow](const ServiceReply& reply) { OnAuthenticationReply(flow, reply); });
}

void CloudBackend::OnAuthenticationReply(const std::shared_ptr<Flow>& flow, const ServiceReply& reply) {
    if (reply.ok) {
        Debugger->Log(DebuggerType::Log, "Player successfully authenticated: {0} | {1}",
                      {PlayerId(reply), reply.Text("displayName")});
        SignedIn(flow, reply);
        isNewAccount = false;
        RaiseOnAuthenticated();
        Call(flow->onSuccess);
        return;
    }
    Debugger->Log(DebuggerType::Warning, "Error authenticating player: {0} | Error code: {1}",
                  {PlayerId(reply), reply.error.dump()});
    if (reply.ErrorText(protocol::error::DetailsMember) == protocol::error::Unrecognised) {
        Debugger->Log(DebuggerType::Warning, "Account is unrecognized! Registering instead...", {});
        Register(flow);
    }
    // Also after a registration has started: the caller hears this failure now and the registration's
    // reply ends the flow a second time, so the menu shows "SIGN IN FAILED" until that reply arrives.
    isAuthenticated = false;
    statusInfo = StatusAuthenticationFailed;
    Call(flow->onFail);
}

void CloudBackend::Register(const std::shared_ptr<Flow>& flow) {
    if (flow->displayName.empty()) {
        // The authentication failure that called this reports a second onFail and the generic text.
        statusInfo = StatusNotValidDisplayName;
        Call(flow->onFail);
        return;
    }
    client->Register(flow->userName, flow->password, flow->displayName,
                     [this, flow](const ServiceReply& reply) { OnRegistrationReply(flow, reply); });
}

void CloudBackend::OnRegistrationReply(const std::shared_ptr<Flow>& flow, const ServiceReply& reply) {
    if (reply.ok) {
        Debugger->Log(DebuggerType::Log, "Player successfully registered: {0} | {1}",
                      {PlayerId(reply), reply.Text("displayName")});
        SignedIn(flow, reply);
        // A new account has no cloud copy: the progress played so far becomes it.
        isNewAccount = true;
        RaiseOnRegistered();
        Call(flow->onSuccess);
        return;
    }
    Debugger->Log(DebuggerType::Warning, "Error registering player: {0} | Error code: {1}",
                  {PlayerId(reply), reply.error.dump()});
    isAuthenticated = false;
    statusInfo = StatusAuthenticationFailed;
    Call(flow->onFail);
}

void CloudBackend::SignedIn(const std::shared_ptr<Flow>& flow, const ServiceReply& reply) {
    userInfo.UserName = flow->userName;
    userInfo.UserId = PlayerId(reply);
    userInfo.DisplayName = reply.Text("displayName");
    userInfo.IsSignedInLastTime = true;
    isAuthenticated = true;
    statusInfo = StatusAuthenticationSuccess;
    cloudKeysInSync.clear();
    failedCloudLoads.clear();
}

void CloudBackend::SignOut() {
    // Raised while the player still counts as signed in, so the save it causes reaches their cloud copy.
    RaiseOnSignOut();
    isAuthenticated = false;
    statusInfo = StatusSignedOut;
    userInfo = DefaultUserInfo();
    DefaultBackend::SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr,
                             nullptr);
    cloudKeysInSync.clear();
    failedCloudLoads.clear();
    isNewAccount = false;
    // Not cancelled by a sign-in within the second: the reset and the zeroed progress follow every sign-out.
    ActionTemplates::RunActionAfterSeconds("CloudBackend: SignOut", 1.0F, [this] {
        if (client) {
            client->Reset();
        }
        RaiseOnReset();
    });
}

void CloudBackend::DeleteAccount(Callback onSuccess, Callback onFail) {
    statusInfo = StatusDeletingAccount;
    client->DeleteAccount(
        [this, onSuccess = std::move(onSuccess), onFail = std::move(onFail)](const ServiceReply& reply) {
            if (!reply.ok) {
                // FIXME: a NOT_SIGNED_IN reply leaves "SIGN OUT" shown, though the service holds no session.
                Debugger->Log(DebuggerType::Warning, "Error deleting the account: {0}", {reply.error.dump()});
                statusInfo = StatusAccountNotDeleted;
                Call(onFail);
                return;
            }
            Debugger->Log(DebuggerType::Log, "Account deleted: {0}", {userInfo.UserId});
            ForgetDeletedAccount();
            cloudKeysInSync.clear();
            isNewAccount = false;
            Call(onSuccess);
        });
}

void CloudBackend::GetTopLeaderboardEntries(const std::string& leaderboardShortCode, std::int32_t entryCount,
                                            TopEntriesCallback onSuccess, Callback onFail) {
    client->GetTopEntries(
        leaderboardShortCode, entryCount,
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
                                   TextOr(row, "country", "")});
            }
            topLeaderboardEntries[code] = std::move(entries);
            if (onSuccess) {
                onSuccess(topLeaderboardEntries);
            }
        });
}

void CloudBackend::GetPlayerLeaderboardEntry(const std::vector<std::string>& leaderboardShortCode,
                                             PlayerEntriesCallback onSuccess, Callback onFail) {
    client->GetPlayerEntries(leaderboardShortCode, [this, codes = leaderboardShortCode,
                                                    onSuccess = std::move(onSuccess),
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
            playerLeaderboardEntry[code] = {rank, NumberOr0(*row, "SCORE"), TextOr(*row, "userName", ""),
                                            TextOr(*row, "city", ""), TextOr(*row, "country", "")};
        }
        if (onSuccess) {
            onSuccess(playerLeaderboardEntry);
        }
    });
}

void CloudBackend::SubmitScoreToLeaderboard(const std::string& leaderboardEventCode, std::int64_t score,
                                            Callback onSuccess, Callback onFail) {
    client->SendEvent(
        // A score only ever raises the player's best, so the same submission twice changes nothing.
        leaderboardEventCode, {{"SCORE", score}}, platform::ServiceClient::Repeat::Safe,
        platform::ServiceClient::Order::Any,
        [this, leaderboardEventCode, onSuccess = std::move(onSuccess),
         onFail = std::move(onFail)](const ServiceReply& reply) {
            if (reply.ok) {
                Debugger->Log(DebuggerType::Log, "Score submit to {0} successful!", {leaderboardEventCode});
                Call(onSuccess);
            } else {
                Debugger->Log(DebuggerType::Log, "Score submit to {0} failed!", {leaderboardEventCode});
                Call(onFail);
            }
        });
}

void CloudBackend::LoadData(const std::string& key, const RecordKind& type, BackendDataType dataType,
                            LoadCallback onSuccess, Callback onFail) {
    switch (dataType) {
    case BackendDataType::Cloud:
        unansweredLoads.insert(key);
        CloudLoad(key, {type, std::move(onSuccess), std::move(onFail), false});
        return;
    case BackendDataType::Local:
        LoadLocalData(key, type, onSuccess, onFail);
        return;
    case BackendDataType::Automatic: {
        // The device copy is read first, signed in or not, and stays live while the cloud is asked. Once
        // this run has read or written the file, the live values hold it already.
        const bool readsDevice = !savedData.contains(key);
        if (readsDevice) {
            LoadLocalData(key, type, onSuccess, isAuthenticated ? Callback() : onFail);
        }
        if (isAuthenticated) {
            unansweredLoads.insert(key);
            CloudLoad(key, {type, std::move(onSuccess), std::move(onFail), readsDevice});
        }
        return;
    }
    case BackendDataType::LocalAndCloud:
        return;
    }
}

bool CloudBackend::IsLoadPending(const std::string& key) const {
    return unansweredLoads.contains(key);
}

void CloudBackend::CloudLoad(const std::string& key, CloudLoadRequest request) {
    failedCloudLoads.erase(key);
    cloudLoadsInFlight.insert(key);
    client->SendEvent("LOADJSONDATA_PLAYER", {{"KEY", key}}, platform::ServiceClient::Repeat::Safe,
                      platform::ServiceClient::Order::Any,
                      [this, key, request = std::move(request)](const ServiceReply& reply) {
                          cloudLoadsInFlight.erase(key);
                          unansweredLoads.erase(key);
                          OnCloudLoadReply(key, request, reply);
                      });
}

void CloudBackend::OnCloudLoadReply(const std::string& key, const CloudLoadRequest& request,
                                    const ServiceReply& reply) {
    if (!reply.ok) {
        CloudLoadFailed(key, request, reply.error.dump());
        return;
    }
    const auto scriptData = reply.body.find("scriptData");
    if (scriptData == reply.body.end() || !scriptData->is_object()) {
        CloudLoadFailed(key, request, "the reply holds no script data");
        return;
    }
    const Json& script = *scriptData;
    const auto copy = script.find(key);
    const bool deviceCopyCounts = request.deviceCopyCompetes && savedData.contains(key);
    if (copy == script.end() || copy->is_null()) {
        Debugger->Log(DebuggerType::Log, "Cloud data successfully loaded but NULL.", {});
        cloudKeysInSync.insert(key);
        if (deviceCopyCounts) {
            // The device copy is the only one: it stays, and becomes the account's.
            SendDeviceCopy(key, request.type);
            return;
        }
        // The account truly has no copy: the defaults apply, and the next save makes the copy.
        Call(request.onFail);
        return;
    }
    // A copy that is no record is a fault at the service, not an empty account.
    if (!copy->is_object() || !copy->contains(key)) {
        CloudLoadFailed(key, request, "the stored copy holds no record");
        return;
    }
    const Json& stored = (*copy)[key];
    const std::string text = stored.dump();
    Debugger->Log(DebuggerType::Log, "Cloud data successfully loaded: {0}", {text});
    std::optional<RecordData> record;
    try {
        record = request.type.Parse(text);
    } catch (const platform::JsonError& error) {
        CloudLoadFailed(key, request, error.what());
        return;
    }
    if (!record) {
        CloudLoadFailed(key, request, "the stored record is null");
        return;
    }
    cloudKeysInSync.insert(key);
    if (deviceCopyCounts) {
        const auto device = DataTimestampOf(platform::ParseJson(savedData[key]));
        if (device > DataTimestampOf(stored)) {
            // Saved here after the cloud copy (offline, say): the device copy stays and goes to the cloud.
            Debugger->Log(DebuggerType::Log,
                          "The device copy of {0} is newer than the cloud copy and replaces it.", {key});
            SendDeviceCopy(key, request.type);
            return;
        }
    }
    if (request.onSuccess) {
        request.onSuccess(*record);
    }
}

void CloudBackend::CloudLoadFailed(const std::string& key, const CloudLoadRequest& request,
                                   const std::string& why) {
    // No answer or an unusable one is not an empty account: the live values stay, and the copy in the cloud
    // is not overwritten until a load of it succeeds.
    Debugger->Log(DebuggerType::Warning, "Error loading cloud data: {0}", {why});
    if (isAuthenticated) {
        failedCloudLoads.insert_or_assign(key, request);
    }
}

void CloudBackend::RetryFailedCloudLoads() {
    auto failed = std::exchange(failedCloudLoads, {});
    for (auto& [key, request] : failed) {
        if (cloudLoadsInFlight.contains(key)) {
            continue;
        }
        Debugger->Log(DebuggerType::Log, "Loading the cloud copy of {0} again.", {key});
        CloudLoad(key, std::move(request));
    }
}

void CloudBackend::SendDeviceCopy(const std::string& key, const RecordKind& type) {
    try {
        if (const auto record = type.Parse(savedData[key])) {
            CloudSave(key, *record, nullptr, nullptr);
        }
    } catch (const platform::JsonError& error) {
        Debugger->Log(DebuggerType::Warning, "Cloud data not saved: {0}", {std::string(error.what())});
    }
}

void CloudBackend::SaveData(const std::string& key, const RecordData& data, BackendDataType dataType,
                            Callback onSuccess, Callback onFail) {
    if (dataType == BackendDataType::Automatic) {
        dataType = isAuthenticated ? BackendDataType::Cloud : BackendDataType::Local;
    }
    switch (dataType) {
    case BackendDataType::Local:
        SaveLocalData(key, data, onSuccess, onFail);
        return;
    case BackendDataType::LocalAndCloud:
        // onSuccess twice while signed in: once for the device copy now, once when the cloud confirms.
        SaveLocalData(key, data, onSuccess, onFail);
        if (isAuthenticated) {
            CloudSave(key, data, std::move(onSuccess), std::move(onFail));
        }
        return;
    case BackendDataType::Cloud:
        CloudSave(key, data, std::move(onSuccess), std::move(onFail));
        return;
    case BackendDataType::Automatic:
        return;
    }
}

void CloudBackend::CloudSave(const std::string& key, const RecordData& data, Callback onSuccess,
                             Callback onFail) {
    if (!isNewAccount && !cloudKeysInSync.contains(key)) {
        Debugger->Log(DebuggerType::Warning,
                      "Cloud data not saved: the cloud copy of {0} has not been loaded yet.", {key});
        // A load that failed while the service answered is asked again now, not only when it comes back.
        if (failedCloudLoads.contains(key)) {
            auto request = std::move(failedCloudLoads.at(key));
            CloudLoad(key, std::move(request));
        }
        Call(onFail);
        return;
    }
    const Json record = platform::ParseJson(data.ToJson(platform::JsonStyle::Compact));
    // Saving the same copy twice leaves the same copy.
    ++pendingCloudSaves;
    client->SendEvent("SAVEJSONDATA_PLAYER", {{"KEY", key}, {"DATA", {{key, record}}}},
                      platform::ServiceClient::Repeat::Safe, platform::ServiceClient::Order::AfterEarlier,
                      [this, data, onSuccess = std::move(onSuccess),
                       onFail = std::move(onFail)](const ServiceReply& reply) {
                          --pendingCloudSaves;
                          if (reply.ok) {
                              Debugger->Log(DebuggerType::Log, "Cloud data successfully saved: {0}",
                                            {data.ToJson(platform::JsonStyle::Indented)});
                              Call(onSuccess);
                          } else {
                              Debugger->Log(DebuggerType::Warning, "Error saving cloud data: {0}",
                                            {reply.error.dump()});
                              Call(onFail);
                          }
                      });
}

} // namespace zeroin
