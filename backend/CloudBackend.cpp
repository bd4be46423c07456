#include "backend/CloudBackend.hpp"

#include "core/ADebugger.hpp"
#include "core/ActionQueue.hpp"
#include "modes/Utilities.hpp"
#include "platform/Engine.hpp"
#include "platform/HttpServiceClient.hpp"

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
    options.sessionFile =
        platform::Engine::Current().GetApplication().PersistentDataPath() / "ServiceSession.json";
    options.mainThread = platform::Engine::Current().MainThread();
    client = std::make_unique<platform::HttpServiceClient>(std::move(options));
    client->SetAvailabilityHandler([this](bool available) { isAvailable = available; });
    if (!isAutoLogin) {
        SignOut();
    }
    Reset();
    // A player the client restored counts from the start, so the first load of the run reads their copy.
    IsAuthenticated();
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
    if (reply.ErrorText("DETAILS") == "UNRECOGNISED") {
        Debugger->Log(DebuggerType::Warning, "Account is unrecognized! Registering instead...", {});
        Register(flow);
    }
    isAuthenticated = false;
    statusInfo = StatusAuthenticationFailed;
    Call(flow->onFail);
}

void CloudBackend::Register(const std::shared_ptr<Flow>& flow) {
    if (flow->displayName.empty()) {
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
}

void CloudBackend::SignOut() {
    RaiseOnSignOut();
    isAuthenticated = false;
    statusInfo = StatusSignedOut;
    userInfo = DefaultUserInfo();
    DefaultBackend::SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr,
                             nullptr);
    cloudKeysInSync.clear();
    isNewAccount = false;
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
        CloudLoad(key, type, false, std::move(onSuccess), std::move(onFail));
        return;
    case BackendDataType::Local:
        LoadLocalData(key, type, onSuccess, onFail);
        return;
    case BackendDataType::Automatic:
        if (isAuthenticated) {
            CloudLoad(key, type, true, std::move(onSuccess), std::move(onFail));
        } else {
            LoadLocalData(key, type, onSuccess, onFail);
        }
        return;
    case BackendDataType::LocalAndCloud:
        return;
    }
}

void CloudBackend::CloudLoad(const std::string& key, const RecordKind& type, bool fallBackToDevice,
                             LoadCallback onSuccess, Callback onFail) {
    client->SendEvent(
        "LOADJSONDATA_PLAYER", {{"KEY", key}}, platform::ServiceClient::Repeat::Safe,
        [this, key, type, fallBackToDevice, onSuccess = std::move(onSuccess),
         onFail = std::move(onFail)](const ServiceReply& reply) {
            const Json& script = reply.body.contains("scriptData") ? reply.body["scriptData"] : Json();
            if (reply.ok && !(script.contains(key) && script[key].is_object())) {
                Debugger->Log(DebuggerType::Log, "Cloud data successfully loaded but NULL.", {});
                // The account truly has no copy: the defaults apply, and the next save makes the copy.
                cloudKeysInSync.insert(key);
                Call(onFail);
                return;
            }
            std::optional<RecordData> record;
            std::string failure = reply.error.dump();
            if (reply.ok && script[key].contains(key)) {
                const std::string text = script[key][key].dump();
                Debugger->Log(DebuggerType::Log, "Cloud data successfully loaded: {0}", {text});
                try {
                    record = type.Parse(text);
                    failure = record ? "" : "the stored record is null";
                } catch (const platform::JsonError& error) {
                    failure = error.what();
                }
            } else if (reply.ok) {
                failure = "the stored copy holds no record";
            }
            if (record) {
                cloudKeysInSync.insert(key);
                if (onSuccess) {
                    onSuccess(*record);
                }
                return;
            }
            // No answer or an unusable one is not an empty account: the live values stay, and the copy in
            // the cloud is not overwritten until a load of it succeeds. A run that has not read the device
            // file yet reads it instead, so a launch without the service still has its progress.
            Debugger->Log(DebuggerType::Warning, "Error loading cloud data: {0}", {failure});
            if (fallBackToDevice && !savedData.contains(key)) {
                LoadLocalData(key, type, onSuccess, onFail);
            }
        });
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
        Call(onFail);
        return;
    }
    const Json record = platform::ParseJson(data.ToJson(platform::JsonStyle::Compact));
    // Saving the same copy twice leaves the same copy.
    ++pendingCloudSaves;
    client->SendEvent("SAVEJSONDATA_PLAYER", {{"KEY", key}, {"DATA", {{key, record}}}},
                      platform::ServiceClient::Repeat::Safe,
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
