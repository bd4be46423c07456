#pragma once

#include "core/contracts/ABackendScriptable.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace zeroin {

// The backend that works on the device alone: each record is an indented JSON file in the persistent data
// folder, sign-in is simulated and the leaderboards answer with placeholder rows. Everything completes
// before the call returns. The cloud backend builds on its state and its file storage.
class DefaultBackend : public ABackendScriptable {
public:
    std::string StatusSignedIn = "SIGNED IN! WELCOME!";
    std::string StatusSignedOut = "SIGNED OUT! SEE YOU AGAIN!";
    std::string StatusNotValidEmailAddress = "EMAIL ADDRESS NOT VALID!";
    std::string StatusNotValidDisplayName = "DISPLAY NAME NOT VALID!";
    std::string StatusUserNameTaken = "USERNAME IS TAKEN!";
    std::string StatusUserNotRecognized = "USER NOT RECOGNIZED!";
    std::string StatusUserLocked = "USER TEMPORARILY LOCKED!";
    std::string StatusRegistering = "REGISTERING...";
    std::string StatusRegistrationSuccess = "REGISTRATION SUCCESS!";
    std::string StatusRegistrationFailed = "REGISTRATION FAILED!";
    std::string StatusAuthenticating = "SIGNING YOU IN...";
    std::string StatusAuthenticationSuccess = "SIGN IN SUCCESS, ALL GOOD!";
    std::string StatusAuthenticationFailed = "SIGN IN FAILED";
    std::string StatusDeletingAccount = "DELETING YOUR ACCOUNT...";
    std::string StatusAccountDeleted = "ACCOUNT DELETED";
    std::string StatusAccountNotDeleted = "ACCOUNT NOT DELETED, TRY AGAIN";
    // What the user file holds as the password of every account; the typed password is never stored.
    std::string GuestPassword = "GuestLanterns";

    void Load(const platform::AuthoredFields& fields) override;

    const zeroin::UserInfo& UserInfo() const override { return userInfo; }
    const TopEntries& TopLeaderboardEntries() const override { return topLeaderboardEntries; }
    const PlayerEntries& PlayerLeaderboardEntry() const override { return playerLeaderboardEntry; }
    const std::string& StatusInfo() const override { return statusInfo; }
    bool IsAvailable() const override { return isAvailable; }
    bool IsAuthenticated() const override { return isAuthenticated; }
    // Every save here is done before the call returns.
    bool HasPendingSaves() const override { return false; }
    // The device ranks no one: no reply ever fills it here.
    const DailyStanding& LastDailyStanding() const override { return dailyStanding; }

    void Initialize() override;
    void RegisterOrAuthenticate(const std::string& userName, const std::string& password,
                                const std::string& displayName, Callback onSuccess,
                                Callback onFailed) override;
    void GetTopLeaderboardEntries(const std::string& leaderboardShortCode, std::int32_t entryCount,
                                  const std::string& period, TopEntriesCallback onSuccess,
                                  Callback onFail) override;
    void GetPlayerLeaderboardEntry(const std::vector<std::string>& leaderboardShortCode,
                                   const std::string& period, PlayerEntriesCallback onSuccess,
                                   Callback onFail) override;
    // The device keeps no plays to watch: always a failure.
    void GetKeptPlay(const std::string& leaderboardShortCode, const std::string& userId,
                     const std::string& period, KeptPlayCallback onSuccess, Callback onFail) override;
    // The device alone deals no ranked play.
    void StartPlay(const std::string& mode, TicketCallback onSuccess, Callback onFail) override;
    void SubmitScoreToLeaderboard(const std::string& leaderboardEventCode, std::int64_t score,
                                  const std::string& playRecord, Callback onSuccess,
                                  Callback onFail) override;
    // The device's file whatever the target.
    void LoadData(const std::string& key, const RecordKind& type, BackendDataType dataType,
                  LoadCallback onSuccess, Callback onFail) override;
    void SaveData(const std::string& key, const RecordData& data, BackendDataType dataType,
                  Callback onSuccess, Callback onFail) override;
    void SignOut() override;
    // The account here is the device's alone: forgetting it deletes it.
    void DeleteAccount(Callback onSuccess, Callback onFail) override;

protected:
    void Reset() override;

    DailyStanding dailyStanding;

    // A save file larger than this is no save of this game.
    static constexpr std::size_t MaxSaveFileBytes = std::size_t{1} << 20U;

    // The device's file of the key; true when a callback ran. A missing file calls nothing. A file that does
    // not hold the record, or is no regular file, is moved aside and then counts as missing. A file that
    // cannot be read is left where it is, counts as missing, and blocks saves of the key until it can be.
    // The temporary files that saves of the key interrupted by a crash left are removed first.
    bool LoadLocalData(const std::string& key, const RecordKind& type, const LoadCallback& onSuccess,
                       const Callback& onFail);
    // A write that fails reaches onFail; so does a save over a file that could not be read.
    void SaveLocalData(const std::string& key, const RecordData& data, const Callback& onSuccess,
                       const Callback& onFail);
    std::filesystem::path FilePath(const std::string& key) const;
    // The default account, holding the guest password.
    zeroin::UserInfo DefaultUserInfo() const;
    // After a deletion: signed out without the sign-out's events, so the device's progress stays live.
    void ForgetDeletedAccount();

    std::string statusInfo;
    // Mutable: the cloud backend refreshes them from its client when they are read.
    mutable bool isAvailable = true;
    mutable bool isAuthenticated = false;
    zeroin::UserInfo userInfo;
    TopEntries topLeaderboardEntries;
    PlayerEntries playerLeaderboardEntry;
    // The last text read from or written to each key's file.
    std::map<std::string, std::string> savedData;
    const std::string userInfoDataKey = "UserInfoData";

private:
    void MoveAside(const std::filesystem::path& path, const std::string& why);
    void RemoveInterruptedSaves(const std::filesystem::path& path);
    // True when the key's file could not be read and still cannot, or has just been read: either way the
    // record to save does not stand on what the file holds.
    bool RefusesSaveOverUnreadFile(const std::string& key);

    // The loads of files that could not be read, by key, to run again before a save would replace them.
    std::map<std::string, std::function<bool()>> unreadFiles;
};

} // namespace zeroin
