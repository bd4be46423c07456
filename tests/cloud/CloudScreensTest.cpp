#include "LiveServer.hpp"
#include "core/ActionQueue.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"
#include "protocol/PlayRecordFormat.hpp"
#include "tests/frontend/FrontEndFixture.hpp"
#include "tests/rules/RecordedPlays.hpp"
#include "ui/WatchPlayUiController.hpp"

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace zeroin::testing {
namespace {

constexpr const char* Submit = "Game/MainMenu/SignIn/Submit";
constexpr const char* SignOutSubmit = "Game/MainMenu/SignOut/Submit";
// FramesUntil reads this text after each frame, whatever screen is open, so the object must exist
// even while its panel is closed.
constexpr const char* Status = "Game/MainMenu/SignIn/Status";

// The shipped screens on the shipped cloud backend, against the real server.
class CloudScreens : public LiveServer, public FrontEndFixture {
protected:
    CloudScreens() : FrontEndFixture(Address()) {
        Frames(2);
        // The game opens on the tutorial; closing it here lets the tests begin at the game menu.
        Tap("Game/Tutorial/Back");
        Frames(20);
    }

    const std::string& TextOf(const std::string& path) { return Get<platform::Text>(path).GetText(); }
    bool Interactable(const std::string& path) { return Get<platform::Button>(path).IsInteractable(); }
    bool Active(const std::string& path) { return Object(path).IsActiveInHierarchy(); }

    // Frames with a short real wait between them, so that the replies can arrive, until the condition
    // holds; the deadline only keeps a broken run from hanging. Keeps the status line's changes.
    bool FramesUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            Frames(1);
            // Sampled once per frame: a text that is replaced within the same frame is missed, and
            // a repeated one adds no entry.
            if (statuses.empty() || statuses.back() != TextOf(Status)) {
                statuses.push_back(TextOf(Status));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Types into the sign-in panel of the main menu and submits it, as soon as the button lets one.
    void SignInFromTheMenu(const std::string& name, const std::string& email) {
        // Expects the game menu to be showing, and leaves the main menu open behind the sign-in
        // panel.
        Tap("Game/GameMenu/Settings");
        Tap("Game/MainMenu/Account");
        Frames(20);
        // A failed ASSERT here leaves only this helper, not the test, so callers wait for the
        // success text themselves.
        ASSERT_TRUE(FramesUntil([&] { return Interactable(Submit); }));
        Tap("Game/MainMenu/SignIn/DisplayName");
        platform::UiInput::Type(name);
        Tap("Game/MainMenu/SignIn/Email");
        platform::UiInput::Type(email);
        Tap("Game/MainMenu/SignIn/Password");
        platform::UiInput::Type(Password);
        Tap(Submit);
        // Starts the record afresh after the tap, so texts from before the submit do not count.
        statuses = {TextOf(Status)};
    }

    void OpenLeaderboards() {
        Tap("Game/GameMenu/Leaderboards");
        ASSERT_EQ(game->GameState.Value(), GameStateType::Leaderboards);
    }

    std::string FileText(const std::string& name) const {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(dataFolder / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<std::string> statuses;
};

TEST_F(CloudScreens, AnUnknownAddressRegistersFromTheMainMenu) {
    SignInFromTheMenu("Ann", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    // The middle entry is the sign-in attempt on an address the server does not know; the
    // registration with the typed name follows it.
    EXPECT_EQ(statuses, (std::vector<std::string>{"SIGNING YOU IN...", "SIGN IN FAILED",
                                                  "SIGN IN SUCCESS, ALL GOOD!"}));
    Frames(20);
    EXPECT_FALSE(Shown("Game/MainMenu/SignIn")) << "a success closes the panel";
    EXPECT_EQ(TextOf("Game/MainMenu/Account/Label"), "SIGN OUT");
    Tap("Game/MainMenu/Account");
    Frames(20);
    EXPECT_EQ(TextOf("Game/MainMenu/SignOut/Name"), "Ann");
}

TEST_F(CloudScreens, ARowsKeptPlayIsFetchedFromTheServiceAndWatchedToItsScore) {
    // A play dealt on the device: no ticket, replayed and ranked all the same.
    auto best = PlayWell("Classic", 31337, 320, 40);
    best.offline = true;
    ASSERT_GT(best.score, 0);
    const auto bob = harness::MustRegister(*client, "bob@example.com", Password, "Bob");
    const auto play = nlohmann::json::parse(protocol::WritePlayRecordText(best));
    const auto kept = harness::Event(*client, bob.token, "SUBMITSCORELEADERBOARD_CLASSIC",
                                     {{"SCORE", best.score}, {"PLAY", play}});
    ASSERT_EQ(kept.status, 200) << kept.body;
    SignInFromTheMenu("Ann", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    platform::UiInput::Back();
    Frames(20);
    OpenLeaderboards();
    ASSERT_TRUE(FramesUntil([&] { return Active("Game/Leaderboards/Entries"); }));
    Frames(20);
    ASSERT_EQ(TextOf("Game/Leaderboards/Entries/Row1/Name"), "Bob");

    Tap("Game/Leaderboards/Entries/Row1");
    auto& watch = Get<WatchPlayUiController>("Game/Leaderboards");
    ASSERT_TRUE(FramesUntil([&] { return watch.Watched() != nullptr; }));
    EXPECT_EQ(TextOf("Game/Leaderboards/Watch/Title"), "Bob");
    Tap("Game/Leaderboards/Watch/Speed");
    ASSERT_TRUE(FramesUntil([&] { return watch.Watched()->Finished(); }));
    EXPECT_EQ(TextOf("Game/Leaderboards/Watch/Board/Score"), std::to_string(best.score));
    EXPECT_EQ(watch.Watched()->TapsMade(), best.taps.size());
}

TEST_F(CloudScreens, TheLeaderboardsShowTheTopAndThePlayersOwnRankForTheMode) {
    AddRival("top@example.com", "Top", "SUBMITSCORELEADERBOARD_CLASSIC", 1000000);
    // Creates the player's own account with a score in place, so the sign-in below needs no
    // display name.
    AddRival("ann@example.com", "Ann", "SUBMITSCORELEADERBOARD_CLASSIC", 500);
    AddRival("low@example.com", "Low", "SUBMITSCORELEADERBOARD_CLASSIC", 1);
    AddRival("sam@example.com", "Sam", "SUBMITSCORELEADERBOARD_SURVIVAL", 40);
    SignInFromTheMenu("", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    // The success has closed the panel, so one step back leads from the main menu to the game
    // menu.
    platform::UiInput::Back();
    Frames(20);

    OpenLeaderboards();
    ASSERT_TRUE(FramesUntil([&] { return Active("Game/Leaderboards/Entries"); }));
    Frames(20); // the screen's show animation ends before the picture is taken
    const auto png = Screenshot("cloud-leaderboards");
    // The text checks below read widget state; counting colours looks at the picture itself, where
    // an unpainted flat area would give one colour.
    EXPECT_GT(ColoursIn(png, "Game/Leaderboards/Entries/Row2"), 2);
    const std::vector<std::vector<std::string>> rows = {
        {"1", "Top", "1000000"}, {"2", "Ann", "500"}, {"3", "Low", "1"}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Row objects count from 1 and the table from 0: r = 1 reads Row2 and expects rank 2,
        // "Ann", 500.
        const std::string row = "Game/Leaderboards/Entries/Row" + std::to_string(r + 1);
        EXPECT_TRUE(Active(row)) << row;
        EXPECT_EQ(TextOf(row + "/Rank"), rows[r][0]) << row;
        EXPECT_EQ(TextOf(row + "/Name"), rows[r][1]) << row;
        EXPECT_EQ(TextOf(row + "/Score"), rows[r][2]) << row;
    }
    EXPECT_FALSE(Active("Game/Leaderboards/Entries/Row4"));
    EXPECT_TRUE(Active("Game/Leaderboards/Entries/PlayerRow"));
    // The player's own row repeats rank and score from the second of the top rows.
    EXPECT_EQ(TextOf("Game/Leaderboards/Entries/PlayerRow/Rank"), "2");
    EXPECT_EQ(TextOf("Game/Leaderboards/Entries/PlayerRow/Score"), "500");

    // In a mode where the player has no row yet: the top entries, and no own row.
    Tap("Game/Leaderboards/Back");
    Frames(20);
    Tap("Game/PlayArea/ModeChanger");
    ASSERT_EQ(game->GameMode.Value()->Name(), "Survival");
    OpenLeaderboards();
    ASSERT_TRUE(FramesUntil([&] {
        // An active list could still hold the Classic rows; Sam has a score in Survival alone, so
        // this name proves that the new answer is shown.
        return Active("Game/Leaderboards/Entries") && TextOf("Game/Leaderboards/Entries/Row1/Name") == "Sam";
    }));
    EXPECT_EQ(TextOf("Game/Leaderboards/Mode"), "Global: Survival");
    EXPECT_FALSE(Active("Game/Leaderboards/Entries/Row2"));
    EXPECT_FALSE(Active("Game/Leaderboards/Entries/PlayerRow"));
}

TEST_F(CloudScreens, LongNamesAreCutToTheirColumnAndOtherScriptsAreDrawn) {
    const std::string longName = "Maximiliane Alexandra Longfellow";
    // Counts bytes, which equal characters here because the name is plain ASCII: 11 + 1 + 9 + 1 +
    // 10.
    ASSERT_EQ(longName.size(), 32U);
    AddRival("max@example.com", longName, "SUBMITSCORELEADERBOARD_CLASSIC", 9999999);
    AddRival("hana@example.com", "Hana \u82b1\u5b50", "SUBMITSCORELEADERBOARD_CLASSIC", 800);
    SignInFromTheMenu("Ann", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    platform::UiInput::Back();
    Frames(20);
    OpenLeaderboards();
    ASSERT_TRUE(FramesUntil([&] { return Active("Game/Leaderboards/Entries"); }));
    Frames(20);
    // The widget keeps the full name; the cut happens only in the laid-out pieces checked next.
    ASSERT_EQ(TextOf("Game/Leaderboards/Entries/Row1/Name"), longName);
    const auto row = platform::UiTree::ScreenRect(Object("Game/Leaderboards/Entries/Row1/Name"));
    const auto pieces = Get<platform::Text>("Game/Leaderboards/Entries/Row1/Name").Layout();
    // An ASSERT because the lines below index pieces[0].
    ASSERT_EQ(pieces.size(), 1U) << "one line";
    // The ellipsis U+2026 takes three bytes in UTF-8, so the last three bytes of the drawn text
    // are that one character.
    EXPECT_EQ(pieces[0].text.substr(pieces[0].text.size() - 3), "\u2026");
    EXPECT_LE(pieces[0].box.x + pieces[0].box.w, row.x + row.w) << "clear of the score";
    EXPECT_EQ(TextOf("Game/Leaderboards/Entries/Row2/Name"), "Hana \u82b1\u5b50");
    const auto png = Screenshot("cloud-leaderboards-long-names");
    EXPECT_TRUE(Shown("Game/Leaderboards/Entries/Headings/Name"));
    EXPECT_GT(ColoursIn(png, "Game/Leaderboards/Entries/Headings"), 2);
}

TEST_F(CloudScreens, WithoutTheServerTheAccountButtonsTurnOffAndTheLeaderboardsSaySo) {
    SignInFromTheMenu("Ann", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    // Shows that the button was on beforehand, so the wait after the stop sees a real change.
    ASSERT_TRUE(Interactable(SignOutSubmit));

    StopServer();
    // No request is made by the test here; the game has to notice the lost server by itself while
    // frames run.
    ASSERT_TRUE(FramesUntil([&] { return !Interactable(Submit) && !Interactable(SignOutSubmit); }));
    Tap("Game/MainMenu/Account");
    Frames(20);
    EXPECT_TRUE(Shown(SignOutSubmit)) << "the panel still opens";
    // The first step back closes the sign-out panel, the second leaves the main menu.
    platform::UiInput::Back();
    platform::UiInput::Back();
    Frames(20);
    OpenLeaderboards();
    // Two frames are enough because the screen must show the missing connection at once instead of
    // loading first.
    Frames(2);
    EXPECT_TRUE(Active("Game/Leaderboards/RequiresInternet"));
    EXPECT_FALSE(Active("Game/Leaderboards/Loading"));

    StartServer();
    ASSERT_TRUE(FramesUntil([&] { return Interactable(Submit) && Interactable(SignOutSubmit); }));
    // Leaves and reopens the screen to ask again; the player does not sign in a second time after
    // the server's restart.
    Tap("Game/Leaderboards/Back");
    OpenLeaderboards();
    ASSERT_TRUE(FramesUntil([&] { return Active("Game/Leaderboards/Entries"); }));
}

TEST_F(CloudScreens, SignedOutWithoutTheServerTheSignInSaysWhyAndTheLeaderboardsAreNotBlank) {
    // The game was launched with the server up, so it loses a connection it had, without having
    // signed in.
    StopServer();
    Tap("Game/GameMenu/Settings");
    Tap("Game/MainMenu/Account");
    Frames(20);
    ASSERT_TRUE(FramesUntil([&] { return Shown("Game/MainMenu/SignIn/Offline"); }));
    EXPECT_FALSE(Interactable(Submit));
    // Interactable tells how the button behaves, the drawn state how it looks; the two are checked
    // apart because either could change alone.
    EXPECT_TRUE(Drawn(Submit)->disabled) << "the refusing SIGN IN looks it";
    const auto png = Screenshot("sign-in-offline");
    EXPECT_GT(ColoursIn(png, "Game/MainMenu/SignIn/Offline"), 2);
    platform::UiInput::Back();
    platform::UiInput::Back();
    Frames(20);
    OpenLeaderboards();
    Frames(20);
    EXPECT_TRUE(Shown("Game/Leaderboards/RequiresInternet/Message"));
    EXPECT_GT(ColoursIn(Screenshot("leaderboards-offline"), "Game/Leaderboards/RequiresInternet/Message"), 2);

    StartServer();
    Tap("Game/Leaderboards/Back");
    Tap("Game/GameMenu/Settings");
    Tap("Game/MainMenu/Account");
    // The sign-in button comes back without a relaunch, and the offline note must go with it.
    ASSERT_TRUE(FramesUntil([&] { return Interactable(Submit); }));
    EXPECT_FALSE(Active("Game/MainMenu/SignIn/Offline"));
    EXPECT_FALSE(Drawn(Submit)->disabled);
}

TEST_F(CloudScreens, AFailedQueryEndsTheLoadingWithTheNoConnectionPanel) {
    SignInFromTheMenu("Ann", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    platform::UiInput::Back();
    Frames(20);

    // The server reads the ranks from memory; the signed-in player's query fails on its session.
    HideTable("sessions", true);
    // Read before any frame runs: the failed replies may already be handled in the tap's own frame.
    platform::UiInput::Tap(platform::UiTree::ScreenRect(Object("Game/GameMenu/Leaderboards")).Center());
    // Opening the screen and showing Loading both have to happen within the tap itself, as no
    // frame has run yet.
    ASSERT_EQ(game->GameState.Value(), GameStateType::Leaderboards);
    EXPECT_TRUE(Active("Game/Leaderboards/Loading"));
    ASSERT_TRUE(FramesUntil([&] { return !Active("Game/Leaderboards/Loading"); }));
    // The server is still up here, so this panel also stands for a query that failed, not just for
    // a lost connection.
    EXPECT_TRUE(Active("Game/Leaderboards/RequiresInternet"));
    EXPECT_FALSE(Active("Game/Leaderboards/Entries"));

    // With the table back, the same sign-in works again and the reopened screen fills.
    HideTable("sessions", false);
    Tap("Game/Leaderboards/Back");
    OpenLeaderboards();
    ASSERT_TRUE(FramesUntil([&] { return Active("Game/Leaderboards/Entries"); }));
    EXPECT_EQ(TextOf("Game/Leaderboards/Entries/PlayerRow/Name"), "Ann");
}

TEST_F(CloudScreens, DeletingTheAccountFromTheMenuRemovesItOnTheServerAndKeepsTheDeviceProgress) {
    SignInFromTheMenu("Ann", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    // Values that differ from zero, so a reset after the deletion would show up in the checks on
    // 33 and 12.
    game->AccumulatedScore = 33;
    game->GameMode.Value()->HiScore = 12;
    Frames(20);
    Tap("Game/MainMenu/Account");
    Frames(20);
    EXPECT_GT(ColoursIn(Screenshot("sign-out"), "Game/MainMenu/SignOut/Delete"), 2);
    Tap("Game/MainMenu/SignOut/Delete");
    Frames(20);
    ASSERT_TRUE(Shown("Game/MainMenu/DeleteAccount/Message"));
    const auto png = Screenshot("delete-account");
    EXPECT_GT(ColoursIn(png, "Game/MainMenu/DeleteAccount/Message"), 2);
    EXPECT_GT(ColoursIn(png, "Game/MainMenu/DeleteAccount/Confirm"), 2);
    const auto& message = TextOf("Game/MainMenu/DeleteAccount/Message");
    // Looks for key phrases rather than the full wording, so the message may be rephrased as long
    // as it names what goes and what stays.
    for (const char* what : {"account", "cloud save", "leaderboard scores", "this device stays"}) {
        EXPECT_NE(message.find(what), std::string::npos) << what;
    }
    ASSERT_TRUE(FramesUntil([&] { return Interactable("Game/MainMenu/DeleteAccount/Confirm"); }));

    Tap("Game/MainMenu/DeleteAccount/Confirm");
    // Read straight after the tap, before any waiting for the server's answer.
    EXPECT_EQ(TextOf("Game/MainMenu/DeleteAccount/Status"), "DELETING YOUR ACCOUNT...");
    ASSERT_TRUE(FramesUntil([&] { return TextOf("Game/MainMenu/Account/Label") == "SIGN IN"; }));
    Run(1.5F); // longer than a sign-out's delayed reset, which must not come
    EXPECT_FALSE(Shown("Game/MainMenu/DeleteAccount"));
    EXPECT_FALSE(Shown("Game/MainMenu/SignOut"));
    // Asks the server directly with the old password, independent of what the game believes.
    EXPECT_EQ(harness::SignIn(*client, "ann@example.com", Password).status, 401) << "gone from the server";
    EXPECT_EQ(game->AccumulatedScore, 33);
    EXPECT_EQ(game->GameMode.Value()->HiScore, 12);
    Tap("Game/MainMenu/Account");
    Frames(20);
    EXPECT_TRUE(Shown("Game/MainMenu/SignIn")) << "signed out";
    EXPECT_EQ(TextOf(Status), "ACCOUNT DELETED");
    // The pause comes before the files are read, so that the progress kept in memory is on disk by
    // then.
    engine.GetApplication().NotifyPause(true);
    EXPECT_NE(FileText("GameData.json").find("\"AccumulatedScore\": 33"), std::string::npos);
    EXPECT_EQ(FileText("UserInfoData.json").find("ann@example.com"), std::string::npos);
}

TEST_F(CloudScreens, AFailedDeletionSaysSoAndDeletesNothing) {
    SignInFromTheMenu("Ann", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    Tap("Game/MainMenu/Account");
    Frames(20);
    Tap("Game/MainMenu/SignOut/Delete");
    ASSERT_TRUE(FramesUntil([&] { return Interactable("Game/MainMenu/DeleteAccount/Confirm"); }));
    // Hidden only once the confirm button is on, so that the sign-in and the way to this panel are
    // unaffected and the deletion is what fails.
    HideTable("sessions", true);
    Tap("Game/MainMenu/DeleteAccount/Confirm");
    ASSERT_TRUE(FramesUntil(
        [&] { return TextOf("Game/MainMenu/DeleteAccount/Status") == "ACCOUNT NOT DELETED, TRY AGAIN"; }));
    // Restored before the direct sign-in at the end, so that its 200 depends on the account alone.
    HideTable("sessions", false);
    Frames(20);
    EXPECT_TRUE(Shown("Game/MainMenu/DeleteAccount/Status"));
    // A failed deletion must leave the player signed in, both on the menu and in the user file.
    EXPECT_EQ(TextOf("Game/MainMenu/Account/Label"), "SIGN OUT");
    EXPECT_NE(FileText("UserInfoData.json").find("ann@example.com"), std::string::npos);
    EXPECT_EQ(harness::SignIn(*client, "ann@example.com", Password).status, 200) << "still on the server";
}

TEST_F(CloudScreens, QuittingWaitsForTheCloudCopyOfTheLastSaveThroughASecondClose) {
    SignInFromTheMenu("Ann", "ann@example.com");
    ASSERT_TRUE(FramesUntil([&] { return TextOf(Status) == "SIGN IN SUCCESS, ALL GOOD!"; }));
    // Set without running a frame, so the value has yet to be saved when the quit is requested.
    game->GameMode.Value()->HiScore = 14;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so the same local can be pushed again by the action
    // below; it outlives Run, where that action is carried out.
    SDL_PushEvent(&quit);
    // The player closes again while the save is on its way.
    ActionTemplates::RunActionNextFrame("test: close again", [&] { SDL_PushEvent(&quit); });
    // Returns once the game has quit, and has to hold on through the second quit event until the
    // upload is done.
    frontEnd->Run();
    // What the program does next: the client goes, and with it any request still under way.
    assets.Find<CloudBackend>("CloudBackend")->OnDisable();
    // Had Run returned early, disabling the backend would have cut the upload off and the copy
    // would lack the 14.
    EXPECT_EQ(CloudCopy("ann@example.com")["GameModes"]["Classic"]["HiScore"], 14);
}

} // namespace
} // namespace zeroin::testing
