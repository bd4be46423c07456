#include "backend/DefaultBackend.hpp"

#include "backend/Callbacks.hpp"
#include "core/ADebugger.hpp"
#include "modes/Utilities.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/os/FileSystem.hpp"

#include <cstdio>
#include <optional>

namespace zeroin {

namespace {

// Log lines show a record's text with the password masked.
std::string ForLog(std::string text) {
    // The text comes in by value, so only this copy is masked; the file and savedData keep the
    // record whole.
    return platform::MaskStringMember(std::move(text), "Password");
}

// Fixed-width, zero-padded fields make the suffixes sort by time: at 14 hours, 7 minutes and 9
// seconds the last part is 140709. With a four-digit year the suffix takes 24 characters, well
// within the buffer.
std::string CorruptSuffix() {
    const auto now = platform::Clock::LocalNow();
    char text[40];
    std::snprintf(text, sizeof text, ".corrupt-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

} // namespace

void DefaultBackend::Load(const platform::AuthoredFields& fields) {
    ABackendScriptable::Load(fields);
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
    // Reaches userInfo only by way of DefaultUserInfo, so a value read here shows in the account
    // record from the next Reset, sign-out or deletion on.
    fields.Read("GuestPassword", GuestPassword);
}

zeroin::UserInfo DefaultBackend::DefaultUserInfo() const {
    zeroin::UserInfo user;
    user.Password = GuestPassword;
    return user;
}

// Clears the state in memory and leaves the files alone. The entries in unreadFiles also stay, so
// a file that could not be read is still protected from saves afterwards.
void DefaultBackend::Reset() {
    userInfo = DefaultUserInfo();
    statusInfo.clear();
    isAvailable = true;
    isAuthenticated = false;
    topLeaderboardEntries = {};
    playerLeaderboardEntry = {};
    savedData = {};
}

// With no user file the callback never runs, and userInfo keeps the values it had before the call.
void DefaultBackend::Initialize() {
    LoadData(
        userInfoDataKey, RecordKind::Of<zeroin::UserInfo>(), BackendDataType::Local,
        [this](const RecordData& record) { userInfo = record.As<zeroin::UserInfo>(); }, nullptr);
}

void DefaultBackend::RegisterOrAuthenticate(const std::string& userName, const std::string& /*password*/,
                                            const std::string& displayName, Callback onSuccess,
                                            Callback onFailed) {
    // Both checks come before any change to userInfo, so a refused sign-in leaves the current
    // account as it was. The status is set before onFailed so that the callback can read the
    // reason.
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
    // The account is filled in before onSuccess and the events, whose handlers can then read the
    // new name through UserInfo().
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

// The device's rows are the same in every period.
void DefaultBackend::GetTopLeaderboardEntries(const std::string& leaderboardShortCode,
                                              std::int32_t /*entryCount*/, const std::string& /*period*/,
                                              TopEntriesCallback onSuccess, Callback /*onFail*/) {
    topLeaderboardEntries[leaderboardShortCode] = {
        LeaderboardEntry{1, 10, "Player", "City", "XX", ""},
        LeaderboardEntry{2, 5, "Player2", "City2", "YY", ""},
    };
    if (onSuccess) {
        onSuccess(topLeaderboardEntries);
    }
}

void DefaultBackend::GetPlayerLeaderboardEntry(const std::vector<std::string>& leaderboardShortCode,
                                               const std::string& /*period*/, PlayerEntriesCallback onSuccess,
                                               Callback /*onFail*/) {
    // No short code names no leaderboard: there is nothing to fill.
    if (!leaderboardShortCode.empty()) {
        playerLeaderboardEntry[leaderboardShortCode.front()] =
            LeaderboardEntry{1, 10, "Player", "City", "XX", ""};
    }
    if (onSuccess) {
        onSuccess(playerLeaderboardEntry);
    }
}

void DefaultBackend::GetKeptPlay(const std::string& /*leaderboardShortCode*/, const std::string& /*userId*/,
                                 const std::string& /*period*/, KeptPlayCallback /*onSuccess*/,
                                 Callback onFail) {
    if (onFail) {
        onFail();
    }
}

void DefaultBackend::StartPlay(const std::string& /*mode*/, TicketCallback /*onSuccess*/, Callback onFail) {
    Call(onFail);
}

void DefaultBackend::SubmitScoreToLeaderboard(const std::string& /*leaderboardEventCode*/,
                                              std::int64_t /*score*/, const std::string& /*playRecord*/,
                                              Callback onSuccess, Callback /*onFail*/) {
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
    // Raised first, while userInfo still holds the account that is leaving; handlers that need its
    // name would find the defaults if this came later.
    RaiseOnSignOut();
    isAuthenticated = false;
    statusInfo = StatusSignedOut;
    userInfo = DefaultUserInfo();
    // Overwrites the stored account with the defaults, so the next Initialize finds
    // IsSignedInLastTime false.
    SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr, nullptr);
}

void DefaultBackend::DeleteAccount(Callback onSuccess, Callback /*onFail*/) {
    // Runs before the callback, which therefore already sees the signed-out state and the deletion
    // status.
    ForgetDeletedAccount();
    Call(onSuccess);
}

void DefaultBackend::ForgetDeletedAccount() {
    isAuthenticated = false;
    statusInfo = StatusAccountDeleted;
    userInfo = DefaultUserInfo();
    SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr, nullptr);
}

// The key becomes the file name unchanged: "UserInfoData" gives UserInfoData.json. Finding the
// folder can throw a FileError, so callers build the path inside their try block.
std::filesystem::path DefaultBackend::FilePath(const std::string& key) const {
    return platform::EngineContext::Current().RunningEngine().GetApplication().PersistentDataPath() /
           FormatComposite("{0}.json", LogArguments{key});
}

// A failed move is logged and goes no further, so the load that called this still ends as if there
// were no file.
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

void DefaultBackend::RemoveInterruptedSaves(const std::filesystem::path& path) {
    try {
        if (const int removed = platform::FileSystem::RemoveInterruptedWrites(path); removed > 0) {
            Debugger->Log(DebuggerType::Log, "Removed {0} temporary files of interrupted saves of {1}",
                          {std::to_string(removed), path.string()});
        }
    } catch (const platform::FileError& failure) {
        // They only take room; the file itself may still be read.
        Debugger->Log(DebuggerType::Warning, "Temporary files of interrupted saves stay: {0}",
                      {std::string(failure.what())});
    }
}

bool DefaultBackend::LoadLocalData(const std::string& key, const RecordKind& type,
                                   const LoadCallback& onSuccess, const Callback& onFail) {
    std::filesystem::path path;
    std::optional<std::string> text;
    try {
        path = FilePath(key);
        RemoveInterruptedSaves(path);
        text = platform::FileSystem::ReadRegularFile(path, MaxSaveFileBytes);
    } catch (const platform::UnusableFileError& failure) {
        MoveAside(path, failure.what());
        return false;
    } catch (const platform::FileError& failure) {
        if (path.empty()) {
            // No data folder to hold the file: nothing can be read, and every save will say so.
            Debugger->Log(DebuggerType::Warning, "Save files cannot be read: {0}",
                          {std::string(failure.what())});
            return false;
        }
        // The file may hold all the progress: it stays, and nothing is saved over it unread.
        Debugger->Log(DebuggerType::Warning, "Save file {0} cannot be read and is left as it is: {1}",
                      {path.string(), std::string(failure.what())});
        unreadFiles[key] = [this, key, type, onSuccess, onFail] {
            return LoadLocalData(key, type, onSuccess, onFail);
        };
        return false;
    }
    if (!text) {
        return false;
    }
    savedData[key] = *text;
    Debugger->Log(DebuggerType::Log, "File loaded: {0}", {path.string()});

    std::optional<RecordData> record;
    try {
        record = type.Parse(savedData[key]);
    } catch (const platform::JsonError& failure) {
        // As if there were no file: the defaults stand, and the next save cannot destroy what may be mended.
        savedData.erase(key);
        MoveAside(path, failure.what());
        return false;
    }
    if (!record) {
        Call(onFail);
        return true;
    }
    if (onSuccess) {
        onSuccess(*record);
    }
    Debugger->Log(DebuggerType::Log, "Local data successfully loaded: {0}", {ForLog(*text)});
    return true;
}

bool DefaultBackend::RefusesSaveOverUnreadFile(const std::string& key) {
    const auto blocked = unreadFiles.find(key);
    if (blocked == unreadFiles.end()) {
        return false;
    }
    // The retry is taken out of the map before it runs. A repeated failure stores a new entry
    // under this key, which erasing afterwards would remove, and the assignment would also replace
    // the function while it was running.
    const auto load = std::move(blocked->second);
    unreadFiles.erase(blocked);
    // Reading it now either fails again (and blocks again), delivers what it holds to the loader, or finds
    // it gone or moved aside, when the save may go ahead.
    const bool loaded = load();
    // Suppose the file has become readable: the retry returns true, this save is refused, and the
    // loader receives the stored record. The entry is gone by then, so the next save of the key
    // finds no block and writes.
    if (!loaded && !unreadFiles.contains(key)) {
        return false;
    }
    Debugger->Log(DebuggerType::Warning,
                  loaded
                      ? "File not saved: {0} has only now been read, so this save would replace it unseen."
                      : "File not saved: {0} cannot be read, and saving over it is refused until it can be.",
                  {key});
    return true;
}

void DefaultBackend::SaveLocalData(const std::string& key, const RecordData& data, const Callback& onSuccess,
                                   const Callback& onFail) {
    // Must come before savedData changes, since the retry inside may load the file's text into the
    // same entry.
    if (RefusesSaveOverUnreadFile(key)) {
        Call(onFail);
        return;
    }
    const auto text = data.ToJson(platform::JsonStyle::Indented);
    // Set before the write, so the entry holds the newest record even when the file cannot be
    // written.
    savedData[key] = text;
    Debugger->Log(DebuggerType::Log, "Local data successfully saved: {0}{1}", {"\n", ForLog(text)});
    std::filesystem::path path;
    try {
        // Inside the try, so that a missing data folder reaches onFail in the same way as a failed
        // write.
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
