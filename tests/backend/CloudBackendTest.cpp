#include "backend/CloudBackend.hpp"

#include "platform/engine/AssetDatabase.hpp"
#include "skins/GameSettingsController.hpp"
#include "tests/platform/ScriptedServer.hpp"
#include "tests/support/GameSession.hpp"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace zeroin::testing {
namespace {

// The reply to a successful sign-in; its playerId, 17, is expected back as UserId.
constexpr const char* SignedIn =
    R"({"playerId":"17","displayName":"Ann","authToken":"tok-17","expiresAt":4102444800})";
// The progress record sits two GameData levels deep under scriptData. Tests recognise its arrival
// by the 40 and 90.
constexpr const char* CloudCopy =
    R"({"scriptData":{"GameData":{"GameData":{"GameModes":{"Classic":{"HiScore":40}},"AccumulatedScore":90}}}})";

// Runs frames until the condition holds; the deadline only keeps a broken run from hanging.
bool StepUntil(GameSession& session, const std::function<bool()>& condition) {
    // The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the deadline and before the first frame, so one that already
    // holds passes without a step.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        session.Step();
        // Replies travel in real time, so the short sleep gives them a chance to arrive instead of
        // racing through frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class CloudProgress : public ::testing::Test {
protected:
    // Acts as a fresh start of the game on the same folder, so the new session finds the files the
    // last one left. The old session is destroyed first, which makes references returned by an
    // earlier call dangle.
    GameSession& Launch(const std::string& address = {}) {
        session.reset();
        session.emplace(folder.Path(), std::string(), address);
        session->Launch();
        return *session;
    }
    // The tests use a pause as the moment at which progress is saved.
    void Pause() { session->engine.GetApplication().NotifyPause(true); }
    // Counts requests, not occurrences: a body that holds the text twice adds one. Requests from
    // earlier launches within the same test count too.
    std::size_t Sent(const std::string& text) const {
        std::size_t count = 0;
        for (const auto& request : server.Requests()) {
            count += request.body.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    TempFolder folder;
    LogCapture log;
    ScriptedServer server;
    // Declared last and therefore destroyed first, while the folder, log and server it was running
    // with still exist.
    std::optional<GameSession> session;
};

// No address is given and nobody signs in, so the 7 and the 12 have to come back through the
// shared folder.
TEST_F(CloudProgress, ThePlayerWhoNeverSignedInKeepsTheProgressAcrossLaunches) {
    GameSession& first = Launch();
    ASSERT_NE(dynamic_cast<CloudBackend*>(first.backend), nullptr) << "the shipped registry uses the cloud";
    first.classic->HiScore = 7;
    first.game->AccumulatedScore = 12;
    first.Step();
    Pause();

    GameSession& second = Launch();
    second.Step(120); // past the second after enabling, when a sign-out at enable would reset
    EXPECT_EQ(second.classic->HiScore, 7);
    EXPECT_EQ(second.game->AccumulatedScore, 12);
    EXPECT_FALSE(second.backend->IsAuthenticated());
}

TEST_F(CloudProgress, ASignedInPlayerGetsTheCloudCopyAndKeepsItAcrossLaunches) {
    GameSession& first = Launch(server.Address());
    server.Script(ScriptedServer::JsonFor("ann@example.com", 200, SignedIn));
    server.Script(ScriptedServer::JsonFor("LOADJSONDATA_PLAYER", 200, CloudCopy));
    server.Script(ScriptedServer::JsonFor("SUBMITSCORE", 200, R"({"scriptData":{"newBest":true}})"));
    first.backend->RegisterOrAuthenticate("ann@example.com", "correct horse", "", nullptr, nullptr);
    ASSERT_TRUE(StepUntil(first, [&] { return first.classic->HiScore == 40; }));
    // Checked without further frames, so both values of the cloud copy must be live by the step
    // that brought the 40.
    EXPECT_EQ(first.game->AccumulatedScore, 90);
    EXPECT_EQ(first.backend->StatusInfo(), "SIGN IN SUCCESS, ALL GOOD!");
    EXPECT_EQ(first.backend->UserInfo().UserId, "17");

    // One above the cloud's 40, so the second launch reveals which copy it restored: 41 is the
    // device's, 40 the scripted one.
    first.classic->HiScore = 41;
    first.Step();
    // The reply is scripted before the pause, because the pause is what sends the save.
    server.Script(ScriptedServer::JsonFor("SAVEJSONDATA_PLAYER", 200, R"({"scriptData":{}})"));
    Pause();
    ASSERT_TRUE(StepUntil(first, [&] { return Sent("SAVEJSONDATA_PLAYER") == 1; }));

    // The next launch restores the player; the service cannot be reached, so the device file serves.
    GameSession& second = Launch();
    EXPECT_TRUE(second.backend->IsAuthenticated());
    ASSERT_TRUE(StepUntil(second, [&] { return second.classic->HiScore == 41; }));
    // The extra frames give a late reset or a late load the chance to disturb the restored values
    // before they are checked again.
    second.Step(120);
    EXPECT_EQ(second.classic->HiScore, 41);
    EXPECT_EQ(second.game->AccumulatedScore, 90);
}

TEST_F(CloudProgress, AFailedCloudLoadLeavesTheLiveProgressAndTheCloudCopyAlone) {
    GameSession& game = Launch(server.Address());
    game.classic->HiScore = 9;
    game.game->AccumulatedScore = 30;
    game.Step();
    server.Script(ScriptedServer::JsonFor("ann@example.com", 200, SignedIn));
    server.Script(ScriptedServer::JsonFor("LOADJSONDATA_PLAYER", 500, R"({"error":{"code":"INTERNAL"}})"));
    server.Script(ScriptedServer::JsonFor("SUBMITSCORE", 200, R"({"scriptData":{"newBest":true}})"));
    game.backend->RegisterOrAuthenticate("ann@example.com", "correct horse", "", nullptr, nullptr);
    // A request that has been sent is not yet one that has been answered, so the wait also needs
    // the logged error; only then has the failure been handled.
    ASSERT_TRUE(StepUntil(game, [&] {
        return Sent("LOADJSONDATA_PLAYER") == 1 &&
               Count(log, "Error loading cloud data: {\"code\":\"INTERNAL\"}") == 1;
    }));
    game.Step(5);
    EXPECT_EQ(game.classic->HiScore, 9);
    EXPECT_EQ(game.game->AccumulatedScore, 30);

    Pause();
    game.Step(30);
    EXPECT_EQ(Sent("SAVEJSONDATA_PLAYER"), 0U) << "the unseen cloud copy is not overwritten";
    // The comma keeps 30 from matching a longer number such as 300.
    EXPECT_NE(folder.Read("GameData.json").find("\"AccumulatedScore\": 30,"), std::string::npos);
}

// One call leads to both callbacks: the sign-in is refused with 401 and reports a failure, then
// the registration succeeds and reports a success. The waits follow that order, so the status text
// can be checked at each stage.
TEST_F(CloudProgress, AnUnknownAddressRegistersAndItsProgressBecomesTheCloudCopy) {
    GameSession& game = Launch(server.Address());
    game.game->AccumulatedScore = 25;
    game.Step();
    server.Script(ScriptedServer::JsonFor(
        "ann@example.com", 401,
        R"({"playerId":null,"error":{"code":"UNRECOGNISED","DETAILS":"UNRECOGNISED"}})"));
    // The registration is told apart from the sign-in by the displayName in its body.
    server.Script(ScriptedServer::JsonFor("displayName", 200, SignedIn));
    server.Script(ScriptedServer::JsonFor("SAVEJSONDATA_PLAYER", 200, R"({"scriptData":{}})"));
    server.Script(ScriptedServer::JsonFor("SUBMITSCORE", 200, R"({"scriptData":{"newBest":true}})"));
    int failures = 0;
    int successes = 0;
    game.backend->RegisterOrAuthenticate(
        "ann@example.com", "correct horse", "Ann", [&] { ++successes; }, [&] { ++failures; });
    // No frame runs between the call and this check, so the status has to change within the call
    // itself.
    EXPECT_EQ(game.backend->StatusInfo(), "SIGNING YOU IN...");
    ASSERT_TRUE(StepUntil(game, [&] { return failures == 1; }));
    EXPECT_EQ(game.backend->StatusInfo(), "SIGN IN FAILED");
    ASSERT_TRUE(StepUntil(game, [&] { return successes == 1; }));
    EXPECT_EQ(game.backend->StatusInfo(), "SIGN IN SUCCESS, ALL GOOD!");
    ASSERT_TRUE(StepUntil(game, [&] { return Sent("SAVEJSONDATA_PLAYER") == 1; }));
    // The upload is compact JSON, without the space after the colon that the device file has.
    EXPECT_EQ(Sent(R"("AccumulatedScore":25)"), 1U);
    EXPECT_NE(folder.Read("UserInfoData.json").find("\"IsSignedInLastTime\": true"), std::string::npos);
    // The password must not appear in the saved user file.
    EXPECT_EQ(folder.Read("UserInfoData.json").find("correct horse"), std::string::npos);
}

// The service misbehaves while a signed-in player's launch asks it for the cloud copy. Whatever it does, the
// device copy stays live and on the device, and nothing is sent over the cloud copy the game has not seen.
struct Misbehaviour {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    ScriptedServer::Reply reply;
};

// GoogleTest finds this function through the argument's namespace and prints the case by its name;
// without it, a failure would show the raw bytes of the struct.
void PrintTo(const Misbehaviour& misbehaviour, std::ostream* out) {
    *out << misbehaviour.name;
}

// Marks the reply to be kept back until the test calls Release, which opens a window for checks
// while the load is pending.
ScriptedServer::Reply Held(ScriptedServer::Reply reply) {
    reply.held = true;
    return reply;
}

class MisbehavingService : public CloudProgress, public ::testing::WithParamInterface<Misbehaviour> {
protected:
    // The 5000 and 9000 occur in none of the scripted replies, so finding them proves that the
    // device copy is the one in use.
    static constexpr const char* DeviceCopy =
        R"({"GameModes": {"Classic": {"HiScore": 5000}}, "AccumulatedScore": 9000, "IsNewPlayer": false})";

    // A player signed in on an earlier run, whose progress is on the device.
    void SignedInEarlier() {
        // Both files have to be in place before Launch, since that is when the session and the
        // progress are restored.
        folder.Write("GameData.json", DeviceCopy);
        folder.Write("ServiceSession.json",
                     R"({"authToken":"tok-17","expiresAt":4102444800,"playerId":"17"})");
    }
    void ExpectTheDeviceCopyLive(GameSession& game) {
        EXPECT_EQ(game.classic->HiScore, 5000);
        EXPECT_EQ(game.game->AccumulatedScore, 9000);
        EXPECT_FALSE(game.settings->IsNewPlayer);
    }
    void ExpectTheDeviceCopySaved() {
        // The file is parsed instead of searched for text, so its spacing and member order do not
        // matter.
        const auto saved =
            platform::FromJson<GameSerializationController::GameData>(folder.Read("GameData.json"));
        EXPECT_EQ(saved.GameModes.find("Classic")->second.HiScore, 5000);
        EXPECT_EQ(saved.AccumulatedScore, 9000);
        EXPECT_EQ(Sent("SAVEJSONDATA_PLAYER"), 0U) << "the unseen cloud copy is not overwritten";
    }
};

// Runs once per case in the table below. The device copy is checked right after the launch, while
// the answer is pending if the reply is held, and again after the failure, both live and as saved
// by a pause.
TEST_P(MisbehavingService, KeepsTheSignedInPlayersDeviceProgress) {
    const Misbehaviour& misbehaviour = GetParam();
    SignedInEarlier();
    server.Script(ScriptedServer::Reply(misbehaviour.reply));
    GameSession& game = Launch(server.Address());
    ASSERT_TRUE(game.backend->IsAuthenticated());
    // Checked before waiting for the request, so the device copy must be live without an answer
    // from the service.
    ExpectTheDeviceCopyLive(game);
    // A reset kept connection may carry the load again (it is safe to repeat); it fails all the same.
    ASSERT_TRUE(StepUntil(game, [&] { return Sent("LOADJSONDATA_PLAYER") >= 1; }));
    if (misbehaviour.reply.held) {
        // While the answer is on its way the device copy is what is live and what a save writes.
        game.Step(10);
        EXPECT_FALSE(game.settings->IsProgressLoaded) << "the tutorial waits for the answer";
        Pause();
        ExpectTheDeviceCopySaved();
        server.Release();
    }
    // At least one rather than exactly one, because a repeated load can log its failure again.
    ASSERT_TRUE(StepUntil(game, [&] { return CountStartingWith(log, "Error loading cloud data: ") >= 1; }));
    EXPECT_EQ(CountStartingWith(log, "GameSerializationController: No game data"), 0) << "no defaults";
    // A failed load is an answer too: the tutorial does not wait for a load sent again.
    ASSERT_TRUE(StepUntil(game, [&] { return game.settings->IsProgressLoaded; }));
    game.Step(10);
    ExpectTheDeviceCopyLive(game);
    // Saving after the failure is the risky moment: the file must keep the device's values and the
    // upload count must stay at zero.
    Pause();
    game.Step(10);
    ExpectTheDeviceCopySaved();
}

// Builds valid JSON whose only peculiarity is its depth: two levels give
// {"scriptData":{"GameData":[[]]}}. With 300000 levels, a parser that recursed once per level
// could exhaust the stack.
std::string NestedCopy(std::size_t levels) {
    return R"({"scriptData":{"GameData":)" + std::string(levels, '[') + std::string(levels, ']') + "}}";
}

// The cases move inwards: first the connection and the status code, then a GameData of the wrong
// shape, then a wrong record inside it, and last a single wrongly typed field. The first case
// alone is held, so it alone takes the branch that checks the game while it waits. The closing
// lambda names the tests after the cases.
INSTANTIATE_TEST_SUITE_P(
    CloudLoad, MisbehavingService,
    ::testing::Values(
        Misbehaviour{"SlowThenFailing", Held(ScriptedServer::Json(500, R"({"error":{"code":"INTERNAL"}})"))},
        Misbehaviour{"Resetting", ScriptedServer::Reply("", ScriptedServer::Ending::Reset)},
        Misbehaviour{"Answering500", ScriptedServer::Json(500, R"({"error":{"code":"INTERNAL"}})")},
        Misbehaviour{"NestedDeepUnderTheSizeCap", ScriptedServer::Json(200, NestedCopy(300000))},
        Misbehaviour{"CopyIsText", ScriptedServer::Json(200, R"({"scriptData":{"GameData":"5"}})")},
        Misbehaviour{"CopyIsArray", ScriptedServer::Json(200, R"({"scriptData":{"GameData":[1,2]}})")},
        Misbehaviour{"CopyIsNumber", ScriptedServer::Json(200, R"({"scriptData":{"GameData":42}})")},
        Misbehaviour{"RecordIsText",
                     ScriptedServer::Json(200, R"({"scriptData":{"GameData":{"GameData":"x"}}})")},
        Misbehaviour{"RecordIsNull",
                     ScriptedServer::Json(200, R"({"scriptData":{"GameData":{"GameData":null}}})")},
        Misbehaviour{"RecordWronglyTyped",
                     ScriptedServer::Json(
                         200, R"({"scriptData":{"GameData":{"GameData":{"AccumulatedScore":"lots"}}}})")}),
    [](const auto& info) { return std::string(info.param.name); });

// The copy that answers a returning player's launch: the later one wins, and a newer device copy goes to
// the cloud in its place.
TEST_F(CloudProgress, TheLaterCopyWins) {
    folder.Write("ServiceSession.json", R"({"authToken":"tok-17","expiresAt":4102444800,"playerId":"17"})");
    // Builds a cloud copy with a chosen timestamp and hi-score, the two values that differ between
    // the halves of the test.
    const auto copyAt = [](std::int64_t timestamp, int hiScore) {
        return R"({"scriptData":{"GameData":{"GameData":{"GameModes":{"Classic":{"HiScore":)" +
               std::to_string(hiScore) + R"(}},"DataTimestamp":)" + std::to_string(timestamp) + "}}}}";
    };
    // The device's 2000 is later than the cloud's 1000, so the 25 stays live and is uploaded in
    // place of the 10.
    folder.Write("GameData.json", R"({"GameModes": {"Classic": {"HiScore": 25}}, "DataTimestamp": 2000})");
    server.Script(ScriptedServer::JsonFor("LOADJSONDATA_PLAYER", 200, copyAt(1000, 10)));
    server.Script(ScriptedServer::JsonFor("SAVEJSONDATA_PLAYER", 200, R"({"scriptData":{}})"));
    GameSession& newer = Launch(server.Address());
    ASSERT_TRUE(StepUntil(newer, [&] { return Sent("SAVEJSONDATA_PLAYER") == 1; }));
    EXPECT_EQ(Sent(R"("HiScore":25)"), 1U) << "the device copy went to the cloud";
    EXPECT_EQ(newer.classic->HiScore, 25);

    // The device copy is put back to 2000, as the first run may have saved over it. Against the
    // cloud's 3000 it is now the earlier one, so the 40 wins.
    folder.Write("GameData.json", R"({"GameModes": {"Classic": {"HiScore": 25}}, "DataTimestamp": 2000})");
    server.Script(ScriptedServer::JsonFor("LOADJSONDATA_PLAYER", 200, copyAt(3000, 40)));
    GameSession& older = Launch(server.Address());
    ASSERT_TRUE(StepUntil(older, [&] { return older.classic->HiScore == 40; }));
    older.Step(10);
    // The count covers the whole test, so the 1 is the upload from the first half.
    EXPECT_EQ(Sent("SAVEJSONDATA_PLAYER"), 1U) << "nothing sent over the newer cloud copy";
}

// A returning player on a new device: the tutorial waits until the copy that says so has come.
TEST_F(CloudProgress, TheTutorialWaitsForTheCloudCopy) {
    folder.Write("ServiceSession.json", R"({"authToken":"tok-17","expiresAt":4102444800,"playerId":"17"})");
    server.Script(Held(ScriptedServer::JsonFor(
        "LOADJSONDATA_PLAYER", 200, R"({"scriptData":{"GameData":{"GameData":{"IsNewPlayer":false}}}})")));
    // The session is built by hand instead of through the fixture's Launch, because the settings
    // controller has to be added before the game launches.
    session.emplace(folder.Path(), std::string(), server.Address());
    GameSession& game = *session;
    game.engine.CreateObject("GameSettingsController").AddComponent<GameSettingsController>();
    game.Launch();
    ASSERT_TRUE(StepUntil(game, [&] { return Sent("LOADJSONDATA_PLAYER") >= 1; }));
    // The reply is still held during these frames, so DecideTutorial runs in them without
    // deciding.
    game.Step(10);
    EXPECT_NE(game.game->GameState.Value(), GameStateType::Tutorial);
    server.Release();
    ASSERT_TRUE(StepUntil(game, [&] { return game.settings->IsProgressLoaded; }));
    game.Step(10);
    EXPECT_FALSE(game.settings->IsNewPlayer);
    // Checked again because the decision falls only after the load: with IsNewPlayer false from
    // the cloud, the controller leaves the state alone.
    EXPECT_NE(game.game->GameState.Value(), GameStateType::Tutorial);
}

// Without a usable data folder the game still plays with the service; a beaten hi-score reaches it.
TEST_F(CloudProgress, AnUnusableDataFolderStillHasTheService) {
    // Runs twice, with two ways of making the data folder unusable: a plain file that occupies its
    // name, and a parent folder in which nothing can be created.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "the folder cannot be made" : "a file in its place");
        TempFolder parent;
        auto data = parent.Path() / "zeroin";
        // Declared outside the branch so that it stays in force until the session has ended.
        std::optional<WithoutFileAccessOverride> asPlayer;
        if (readOnly) {
            // Creating an entry needs write permission on the parent, which read and execute alone
            // do not give.
            std::filesystem::permissions(parent.Path(), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
            asPlayer.emplace();
        } else {
            parent.Write("zeroin", "not a folder");
        }
        server.Script(ScriptedServer::JsonFor("SUBMITSCORE", 200, R"({"scriptData":{"newBest":true}})"));
        // The sign-in submits the hi-score it finds too; this one is told apart by its score.
        const std::string beaten = R"("SCORE":12)";
        // The server serves both rounds, so the second one starts with the first one's request
        // already counted; comparing with this number shows a new one.
        const std::size_t before = Sent(beaten);
        session.reset();
        session.emplace(data, std::string(), server.Address());
        GameSession& game = *session;
        game.Launch();
        ASSERT_TRUE(StepUntil(game, [&] { return game.backend->IsAvailable(); }));
        server.Script(ScriptedServer::JsonFor("ann@example.com", 200, SignedIn));
        int signedIn = 0;
        game.backend->RegisterOrAuthenticate(
            "ann@example.com", "correct horse", "", [&] { ++signedIn; }, nullptr);
        ASSERT_TRUE(StepUntil(game, [&] { return signedIn == 1; }));
        game.classic->HiScore = 12;
        game.game->IsBeatHiScoreInCurrentGame = true;
        // Set last, after the score and the flag, so that both are in place when the change to
        // Results leads to the submission.
        game.game->GameState.SetValue(GameStateType::Results);
        ASSERT_TRUE(StepUntil(game, [&] { return Sent(beaten) > before; }));
        Pause();
        EXPECT_GE(CountStartingWith(log, "File not saved: "), 1);
        // The session ends first, while its folder is still unusable. The owner's rights then come
        // back so that the temporary folder can be removed at the end of the round.
        session.reset();
        asPlayer.reset();
        std::filesystem::permissions(parent.Path(), std::filesystem::perms::owner_all);
    }
}

} // namespace
} // namespace zeroin::testing

namespace zeroin::testing {
namespace {

// The store links of a shared score, as the deployment's file beside the service address sets them.
class StoreLinks : public ::testing::Test {
protected:
    // The cloud backend as authored in a CloudBackend.json with these fields.
    CloudBackend& Authored(const std::string& fields) {
        folder.Write("CloudBackend.json",
                     R"({"type": "CloudBackend", "name": "CloudBackend", "fields": {)" + fields + "}}");
        database = std::make_unique<platform::AssetDatabase>();
        database->RegisterType<CloudBackend>("CloudBackend");
        database->LoadFolder(folder.Path());
        return *database->Find<CloudBackend>("CloudBackend");
    }

    TempFolder folder;
    std::unique_ptr<platform::AssetDatabase> database;
};

TEST_F(StoreLinks, UnsetLinksNameTheWebPageTheServiceServes) {
    const struct {
        const char* fields;
        const char* playStore;
        const char* appStore;
    } cases[] = {
        {R"("ServiceAddress": "https://games.example.com")", "https://games.example.com/",
         "https://games.example.com/"},
        {R"("ServiceAddress": "https://games.example.com/zeroin/", "AppStoreLink": "")",
         "https://games.example.com/zeroin/", "https://games.example.com/zeroin/"},
        {R"("ServiceAddress": "https://games.example.com", "PlayStoreLink": "https://store.example/zeroin")",
         "https://store.example/zeroin", "https://games.example.com/"},
    };
    for (const auto& c : cases) {
        const auto links = Authored(c.fields).GameLinks();
        EXPECT_EQ(links.playStore, c.playStore) << c.fields;
        EXPECT_EQ(links.appStore, c.appStore) << c.fields;
    }
}

TEST_F(StoreLinks, ALinkThatCannotBeOpenedIsRefusedNamingItsField) {
    for (const char* fields :
         {R"("PlayStoreLink": "games.example.com")", R"("AppStoreLink": "ftp://games.example.com/zeroin")",
          R"("AppStoreLink": "https://ann:secret@games.example.com/")"}) {
        try {
            Authored(fields);
            ADD_FAILURE() << fields << " was taken";
        } catch (const platform::AssetError& refused) {
            const std::string why = refused.what();
            EXPECT_NE(why.find("CloudBackend.json"), std::string::npos) << why;
            EXPECT_NE(why.find(std::string(fields).substr(1, 12)), std::string::npos) << why;
        }
    }
}

} // namespace
} // namespace zeroin::testing
