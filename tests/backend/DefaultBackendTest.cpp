#include "tests/support/GameSession.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zeroin::testing {
namespace {

// Compared with the file as one whole string, so key order, the two-space indent and the missing
// final newline all count.
constexpr const char* DefaultUserFile = R"({
  "UserName": "LocalUser",
  "UserId": "LocalTest",
  "Password": "GuestLanterns",
  "DisplayName": "LocalPlayer",
  "IsSignedInLastTime": false
})";

class LocalBackend : public ::testing::Test {
protected:
    LocalBackend() {
        session.emplace(folder.Path(), "DefaultBackend");
        session->Launch();
    }
    // Looks the backend up through the current session, so it stays right after a relaunch; a
    // reference kept across session.reset() would dangle.
    DefaultBackend& Backend() { return *session->backend; }

    // Declaration order matters: the folder and the log exist before the session launches, and the
    // session is destroyed before either of them.
    TempFolder folder;
    LogCapture log;
    std::optional<GameSession> session;
};

TEST_F(LocalBackend, SignInStoresTheAccountWithTheGuestPasswordAndSurvivesARestart) {
    int succeeded = 0;
    Backend().RegisterOrAuthenticate(
        "ann@example.com", "typed-secret", "Ann", [&] { ++succeeded; }, nullptr);
    EXPECT_EQ(succeeded, 1);
    EXPECT_TRUE(Backend().IsAuthenticated());
    EXPECT_EQ(Backend().StatusInfo(), "SIGN IN SUCCESS, ALL GOOD!");
    // The password typed above must not reach the disk; the file holds the placeholder instead,
    // while name, display name and flag come from this sign-in.
    EXPECT_EQ(folder.Read("UserInfoData.json"), R"({
  "UserName": "ann@example.com",
  "UserId": "LocalTest",
  "Password": "GuestLanterns",
  "DisplayName": "Ann",
  "IsSignedInLastTime": true
})");
    for (const auto& line : Texts(log)) {
        EXPECT_EQ(line.find("GuestLanterns"), std::string::npos) << line;
        EXPECT_EQ(line.find("typed-secret"), std::string::npos) << line;
    }

    // The folder outlives the session, so the second launch starts from the file the first one
    // wrote.
    session.reset();
    session.emplace(folder.Path(), "DefaultBackend");
    session->Launch();
    EXPECT_TRUE(Backend().UserInfo().IsSignedInLastTime);
    EXPECT_EQ(Backend().UserInfo().DisplayName, "Ann");
    // Only the remembered flag and the name come back; being authenticated takes a new sign-in.
    EXPECT_FALSE(Backend().IsAuthenticated());
}

TEST_F(LocalBackend, HandlersOfTheSignInEventsStillSeeThePlayerSignedOut) {
    std::vector<std::string> seen;
    auto registered =
        Handler<>::From([&] { seen.push_back("registered " + std::to_string(Backend().IsAuthenticated())); });
    auto authenticated = Handler<>::From(
        [&] { seen.push_back("authenticated " + std::to_string(Backend().IsAuthenticated())); });
    Backend().OnRegistered.Subscribe(registered);
    Backend().OnAuthenticated.Subscribe(authenticated);
    Backend().RegisterOrAuthenticate("ann@example.com", "x", "Ann", nullptr, nullptr);
    // Comparing the whole list fixes the order and the single firing as well; std::to_string turns
    // false into "0".
    EXPECT_EQ(seen, (std::vector<std::string>{"registered 0", "authenticated 0"}));
}

TEST_F(LocalBackend, SignOutWritesTheDefaultUser) {
    Backend().RegisterOrAuthenticate("ann@example.com", "x", "Ann", nullptr, nullptr);
    bool signedInDuringEvent = false;
    auto check = Handler<>::From([&] { signedInDuringEvent = Backend().IsAuthenticated(); });
    Backend().OnSignOut.Subscribe(check);
    Backend().SignOut();
    // The event comes before the state is cleared, so a handler can still act for the signed-in
    // player.
    EXPECT_TRUE(signedInDuringEvent);
    EXPECT_FALSE(Backend().IsAuthenticated());
    EXPECT_EQ(Backend().StatusInfo(), "SIGNED OUT! SEE YOU AGAIN!");
    EXPECT_EQ(folder.Read("UserInfoData.json"), DefaultUserFile);
}

struct RefusedSignIn {
    const char* name;
    const char* userName;
    const char* displayName;
    const char* status;
};

class RefusedSignIns : public LocalBackend, public ::testing::WithParamInterface<RefusedSignIn> {};

TEST_P(RefusedSignIns, SetTheStatusAndSaveNothing) {
    int failed = 0;
    Backend().RegisterOrAuthenticate(GetParam().userName, "x", GetParam().displayName, nullptr,
                                     [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Backend().StatusInfo(), GetParam().status);
    EXPECT_FALSE(Backend().IsAuthenticated());
    // Empty means that neither the launch nor the refused sign-in wrote a file.
    EXPECT_TRUE(folder.Names().empty());
}

// Each row breaks one input and keeps the other valid, so the status shows which check refused it.
INSTANTIATE_TEST_SUITE_P(
    LocalBackend, RefusedSignIns,
    ::testing::Values(RefusedSignIn{"NotAnAddress", "ann.example.com", "Ann", "EMAIL ADDRESS NOT VALID!"},
                      RefusedSignIn{"EmptyDisplayName", "ann@example.com", "", "DISPLAY NAME NOT VALID!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalBackend, LeaderboardQueriesAnswerWithPlaceholderRows) {
    std::size_t rows = 0;
    Backend().GetTopLeaderboardEntries(
        "LEADERBOARD_CLASSIC", 20, "all",
        [&](const auto& entries) { rows = entries.at("LEADERBOARD_CLASSIC").size(); }, nullptr);
    EXPECT_EQ(rows, 2U);

    Backend().GetPlayerLeaderboardEntry({"LEADERBOARD_CLASSIC", "LEADERBOARD_SURVIVAL"}, "all", nullptr,
                                        nullptr);
    EXPECT_EQ(Backend().PlayerLeaderboardEntry().size(), 1U);
    EXPECT_EQ(Backend().PlayerLeaderboardEntry().count("LEADERBOARD_CLASSIC"), 1U);
}

TEST_F(LocalBackend, SavingAKeyTwiceLeavesOneFileWithTheSecondText) {
    UserInfo first;
    first.DisplayName = "First";
    UserInfo second;
    second.DisplayName = "Second";
    Backend().SaveData("Probe", RecordData::Of(first), BackendDataType::Local, nullptr, nullptr);
    Backend().SaveData("Probe", RecordData::Of(second), BackendDataType::Local, nullptr, nullptr);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Probe.json"});
    EXPECT_EQ(platform::FromJson<UserInfo>(folder.Read("Probe.json")).DisplayName, "Second");
}

TEST_F(LocalBackend, AWriteThatFailsReachesTheFailureCallback) {
    // A folder where the file should be: the new file cannot take its place.
    std::filesystem::create_directories(folder.Path() / "Probe.json" / "in-the-way");
    int succeeded = 0;
    int failed = 0;
    Backend().SaveData(
        "Probe", RecordData::Of(UserInfo{}), BackendDataType::Local, [&] { ++succeeded; }, [&] { ++failed; });
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(CountStartingWith(log, "File saved: "), 0);
    // The single name left is the blocking folder itself.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Probe.json"}) << "no temporary file is left behind";
}

} // namespace
} // namespace zeroin::testing
