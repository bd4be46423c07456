#include "backend/DefaultBackend.hpp"

#include "core/ADebugger.hpp"
#include "modes/Utilities.hpp"
#include "platform/Clock.hpp"
#include "platform/Engine.hpp"
#include "platform/FileSystem.hpp"

#include <cstdio>
#include <system_error>

namespace zeroin {

namespace {

// Log lines show a record's text with the password member masked.
std::string ForLog(const std::string& text) {
    try {
        auto json = platform::ParseJson(text);
        if (json.is_object() && json.contains("Password")) {
            json["Password"] = "********";
            return json.dump(2);
        }
    } catch (const platform::JsonError&) {
    }
    return text;
}

std::string CorruptSuffix() {
    const auto now = platform::Clock::LocalNow();
    char text[40];
    std::snprintf(text, sizeof text, ".corrupt-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

void Call(const std::function<void()>& callback) {
    if (callback) {
        callback();
    }
}

} // namespace

void DefaultBackend::Load(const platform::AuthoredFields& fields) {
    fields.Read("StatusSignedIn", StatusSignedIn);
    fields.Read("StatusSignedOut", StatusSignedOut);
    fields.Read("StatusNotValidEmailAddress", StatusNotValidEmailAddress);
    fields.Read("StatusNotValidDisplayName", StatusNotValidDisplayName);
    fields.Read("StatusUserNameTaken", StatusUserNameTaken);
    fields.Read("StatusUserNotRecognized", StatusUserNotRecognized);
    fields.Read("StatusUserLocked", StatusUserLocked);
    fields.Read("StatusRegistering", StatusRegistering);
    fields.Read("StatusRegistrationSuccess", StatusRegistrationSuccess);
    fields.Read("StatusRegistrationFailed", StatusRegistrationFailed);
    fields.Read("StatusAuthenticating", StatusAuthenticating);
    fields.Read("StatusAuthenticationSuccess", StatusAuthenticationSuccess);
    fields.Read("StatusAuthenticationFailed", StatusAuthenticationFailed);
    fields.Read("StatusDeletingAccount", StatusDeletingAccount);
    fields.Read("StatusAccountDeleted", StatusAccountDeleted);
    fields.Read("StatusAccountNotDeleted", StatusAccountNotDeleted);
    fields.Read("GuestPassword", GuestPassword);
}

zeroin::UserInfo DefaultBackend::DefaultUserInfo() const {
    zeroin::UserInfo user;
    user.Password = GuestPassword;
    return user;
}

void DefaultBackend::Reset() {
    userInfo = DefaultUserInfo();
    statusInfo.clear();
    isAvailable = true;
    isAuthenticated = false;
    topLeaderboardEntries = {};
    playerLeaderboardEntry = {};
    savedData = {};
}

void DefaultBackend::Initialize() {
    LoadData(
        userInfoDataKey, RecordKind::Of<zeroin::UserInfo>(), BackendDataType::Local,
        [this](const RecordData& record) { userInfo = record.As<zeroin::UserInfo>(); }, nullptr);
}

void DefaultBackend::RegisterOrAuthenticate(const std::string& userName, const std::string& /*password*/,
                                            const std::string& displayName, Callback onSuccess,
                                            Callback onFailed) {
    if (!Utilities::IsEmailValid(userName)) {
        statusInfo = StatusNotValidEmailAddress;
        Call(onFailed);
        return;
    }
    if (displayName.empty()) {
        statusInfo = StatusNotValidDisplayName;
        Call(onFailed);
        return;
    }
    userInfo.UserName = userName;
    userInfo.DisplayName = displayName;
    userInfo.IsSignedInLastTime = true;
    Call(onSuccess);
    SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr, nullptr);
    RaiseOnRegistered();
    RaiseOnAuthenticated();
    isAuthenticated = true;
    statusInfo = StatusAuthenticationSuccess;
}

void DefaultBackend::GetTopLeaderboardEntries(const std::string& leaderboardShortCode,
                                              std::int32_t /*entryCount*/, TopEntriesCallback onSuccess,
                                              Callback /*onFail*/) {
    topLeaderboardEntries[leaderboardShortCode] = {
        LeaderboardEntry{1, 10, "Player", "City", "XX"},
        LeaderboardEntry{2, 5, "Player2", "City2", "YY"},
    };
    if (onSuccess) {
        onSuccess(topLeaderboardEntries);
    }
}

void DefaultBackend::GetPlayerLeaderboardEntry(const std::vector<std::string>& leaderboardShortCode,
                                               PlayerEntriesCallback onSuccess, Callback /*onFail*/) {
    // No short code names no leaderboard: there is nothing to fill.
    if (!leaderboardShortCode.empty()) {
        playerLeaderboardEntry[leaderboardShortCode.front()] =
            LeaderboardEntry{1, 10, "Player", "City", "XX"};
    }
    if (onSuccess) {
        onSuccess(playerLeaderboardEntry);
    }
}

void DefaultBackend::SubmitScoreToLeaderboard(const std::string& /*leaderboardEventCode*/,
                                              std::int64_t /*score*/, Callback onSuccess,
                                              Callback /*onFail*/) {
    Call(onSuccess);
}

void DefaultBackend::LoadData(const std::string& key, const RecordKind& type, BackendDataType /*dataType*/,
                              LoadCallback onSuccess, Callback onFail) {
    LoadLocalData(key, type, onSuccess, onFail);
}

void DefaultBackend::SaveData(const std::string& key, const RecordData& data, BackendDataType /*dataType*/,
                              Callback onSuccess, Callback onFail) {
    SaveLocalData(key, data, onSuccess, onFail);
}

void DefaultBackend::SignOut() {
    RaiseOnSignOut();
    isAuthenticated = false;
    statusInfo = StatusSignedOut;
    userInfo = DefaultUserInfo();
    SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr, nullptr);
}

void DefaultBackend::DeleteAccount(Callback onSuccess, Callback /*onFail*/) {
    ForgetDeletedAccount();
    Call(onSuccess);
}

void DefaultBackend::ForgetDeletedAccount() {
    isAuthenticated = false;
    statusInfo = StatusAccountDeleted;
    userInfo = DefaultUserInfo();
    SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr, nullptr);
}

std::filesystem::path DefaultBackend::FilePath(const std::string& key) const {
    return platform::Engine::Current().GetApplication().PersistentDataPath() /
           FormatComposite("{0}.json", LogArguments{key});
}

void DefaultBackend::MoveAside(const std::filesystem::path& path, const std::string& why) {
    try {
        const auto aside = platform::FileSystem::MoveAside(path, CorruptSuffix());
        Debugger->Log(DebuggerType::Warning, "Save file {0} cannot be used and was moved aside as {1}: {2}",
                      {path.string(), aside.string(), why});
    } catch (const platform::FileError& failure) {
        Debugger->Log(DebuggerType::Warning, "Save file {0} cannot be used ({1}) nor moved aside: {2}",
                      {path.string(), why, std::string(failure.what())});
    }
}

void DefaultBackend::LoadLocalData(const std::string& key, const RecordKind& type,
                                   const LoadCallback& onSuccess, const Callback& onFail) {
    const auto path = FilePath(key);
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
        return;
    }
    std::string text;
    try {
        text = platform::FileSystem::ReadText(path);
    } catch (const platform::FileError& failure) {
        MoveAside(path, failure.what());
        return;
    }
    savedData[key] = text;
    Debugger->Log(DebuggerType::Log, "File loaded: {0}", {path.string()});

    std::optional<RecordData> record;
    try {
        record = type.Parse(savedData[key]);
    } catch (const platform::JsonError& failure) {
        // As if there were no file: the defaults stand, and the next save cannot destroy what may be mended.
        savedData.erase(key);
        MoveAside(path, failure.what());
        return;
    }
    if (!record) {
        Call(onFail);
        return;
    }
    if (onSuccess) {
        onSuccess(*record);
    }
    Debugger->Log(DebuggerType::Log, "Local data successfully loaded: {0}", {ForLog(text)});
}

void DefaultBackend::SaveLocalData(const std::string& key, const RecordData& data, const Callback& onSuccess,
                                   const Callback& onFail) {
    const auto text = data.ToJson(platform::JsonStyle::Indented);
    savedData[key] = text;
    Debugger->Log(DebuggerType::Log, "Local data successfully saved: {0}{1}", {"\n", ForLog(text)});
    std::filesystem::path path;
    try {
        path = FilePath(key);
        platform::FileSystem::WriteAtomically(path, text);
    } catch (const platform::FileError& failure) {
        Debugger->Log(DebuggerType::Warning, "File not saved: {0}", {std::string(failure.what())});
        Call(onFail);
        return;
    }
    Debugger->Log(DebuggerType::Log, "File saved: {0}", {path.string()});
    Call(onSuccess);
}

} // namespace zeroin
