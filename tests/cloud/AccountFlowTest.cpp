/*
 * Follows an account through registration, a refused sign-in and a sign-out in a game connected to
 * a live server, then compares the game's progress with the server's copy. A test launches on a
 * data folder, waits until the backend is available, starts SignIn and steps frames until the
 * expected reply shows up. The fixture's statuses, successes and failures record the outcome, and
 * a new launch clears them.
 */
#include "CloudGameFixture.hpp"

#include <string>
#include <vector>

namespace zeroin::testing {
namespace {

using Statuses = std::vector<std::string>;

TEST_F(CloudGame, AnUnknownAddressRegistersAndAnotherDataFolderSignsInToItsCloudCopy) {
    const TempFolder& first = NewFolder();
    GameSession& game = Launch(first);
    ASSERT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));
    // Progress made before signing in, so finding it in the cloud copy later shows that
    // registering uploads it.
    game.classic->HiScore = 30;
    game.game->AccumulatedScore = 50;
    game.Step();

    SignIn("ann@example.com", Password, "Ann");
    ASSERT_TRUE(StepUntil([&] { return successes == 1; }));
    EXPECT_EQ(statuses, (Statuses{"SIGNING YOU IN...", "SIGN IN FAILED", "SIGN IN SUCCESS, ALL GOOD!"}));
    // The sign-in attempt that precedes the registration reports its own failure, so one flow can
    // call back with a failure and then a success.
    EXPECT_EQ(failures, 1);
    // The upload ends after the success callback; reading the cloud copy before this log line
    // could be too early.
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith(log, "Cloud data successfully saved: ") == 1; }));
    const auto copy = CloudCopy("ann@example.com");
    EXPECT_EQ(copy["GameModes"]["Classic"]["HiScore"], 30) << copy.dump();
    EXPECT_EQ(copy["AccumulatedScore"], 50) << copy.dump();

    const TempFolder& second = NewFolder();
    // Launching ends the first session, so the reference game must not be used from here on.
    GameSession& elsewhere = Launch(second);
    ASSERT_TRUE(StepUntil([&] { return elsewhere.backend->IsAvailable(); }));
    EXPECT_FALSE(elsewhere.backend->IsAuthenticated());
    EXPECT_EQ(elsewhere.classic->HiScore, 0);
    // No display name is given, so the "Ann" checked below has to come from the account.
    SignIn("ann@example.com", Password, "");
    ASSERT_TRUE(StepUntil([&] { return elsewhere.classic->HiScore == 30; }));
    EXPECT_EQ(statuses, (Statuses{"SIGNING YOU IN...", "SIGN IN SUCCESS, ALL GOOD!"}));
    EXPECT_EQ(elsewhere.game->AccumulatedScore, 50);
    EXPECT_EQ(elsewhere.backend->UserInfo().DisplayName, "Ann");
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
}

TEST_F(CloudGame, AWrongPasswordFailsWithOrWithoutADisplayName) {
    harness::MustRegister(*client, "ann@example.com", Password, "Ann");
    for (const std::string displayName : {"", "Annie"}) {
        SCOPED_TRACE("display name \"" + displayName + "\"");
        const TempFolder& folder = NewFolder();
        GameSession& game = Launch(folder);
        ASSERT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));
        game.classic->HiScore = 9;
        game.Step();

        // The service answers a wrong password as an unknown address, so a typed name tries to register,
        // which the taken address refuses: the caller hears of the failure twice either way.
        SignIn("ann@example.com", "not the password", displayName);
        ASSERT_TRUE(StepUntil([&] { return failures == 2; }));
        game.Step(30);
        // Both failures carry the same text, and only changes are recorded, hence one entry for
        // two callbacks.
        EXPECT_EQ(statuses, (Statuses{"SIGNING YOU IN...", "SIGN IN FAILED"}));
        EXPECT_EQ(successes, 0);
        EXPECT_FALSE(game.backend->IsAuthenticated());
        EXPECT_FALSE(game.backend->UserInfo().IsSignedInLastTime);
        EXPECT_EQ(game.classic->HiScore, 9);
        EXPECT_FALSE(folder.Has("ServiceSession.json"));
    }
}

TEST_F(CloudGame, SigningOutWritesTheDefaultUserAtOnceAndResetsOneSecondLater) {
    const TempFolder& folder = NewFolder();
    GameSession& game = Launch(folder);
    ASSERT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));
    SignIn("ann@example.com", Password, "Ann");
    ASSERT_TRUE(StepUntil([&] { return successes == 1; }));
    // Taken before the sign-out, which removes the session file.
    const auto token =
        platform::ParseJson(folder.Read("ServiceSession.json"))["authToken"].get<std::string>();
    game.classic->HiScore = 20;
    game.game->AccumulatedScore = 70;
    game.Step();

    game.backend->SignOut();
    EXPECT_EQ(game.backend->StatusInfo(), "SIGNED OUT! SEE YOU AGAIN!");
    const auto user = platform::ParseJson(folder.Read("UserInfoData.json"));
    EXPECT_EQ(user["IsSignedInLastTime"], false) << user.dump();
    EXPECT_EQ(user["UserName"], "LocalUser") << user.dump();
    EXPECT_EQ(user["UserId"], "LocalTest") << user.dump();
    // Fifty frames must stay under the one-second delay and seventy must pass it, so this holds
    // only for a frame step between 1/70 and 1/50 of a second.
    game.Step(50); // game time, short of the second
    EXPECT_EQ(game.classic->HiScore, 20);
    EXPECT_EQ(game.game->AccumulatedScore, 70);
    game.Step(20);
    EXPECT_EQ(game.classic->HiScore, 0);
    EXPECT_EQ(game.game->AccumulatedScore, 0);
    EXPECT_FALSE(folder.Has("ServiceSession.json"));

    // The sign-out sent the progress to the account first, and the token is worth nothing afterwards.
    ASSERT_TRUE(StepUntil([&] {
        return harness::Event(*client, token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}}).status == 401;
    }));
    // Still 20 and 70 although the game now shows 0: the delayed reset did not overwrite the
    // account's copy.
    const auto copy = CloudCopy("ann@example.com");
    EXPECT_EQ(copy["GameModes"]["Classic"]["HiScore"], 20) << copy.dump();
    EXPECT_EQ(copy["AccumulatedScore"], 70) << copy.dump();
}

} // namespace
} // namespace zeroin::testing
