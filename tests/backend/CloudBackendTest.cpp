#include "backend/CloudBackend.hpp"

#include "tests/platform/ScriptedServer.hpp"
#include "tests/support/GameSession.hpp"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace zeroin::testing {
namespace {

constexpr const char* SignedIn =
    R"({"playerId":"17","displayName":"Ann","authToken":"tok-17","expiresAt":4102444800})";
constexpr const char* CloudCopy =
    R"({"scriptData":{"GameData":{"GameData":{"GameModes":{"Classic":{"HiScore":40}},"AccumulatedScore":90}}}})";

// Runs frames until the condition holds; the deadline only keeps a broken run from hanging.
bool StepUntil(GameSession& session, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        session.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class CloudProgress : public ::testing::Test {
protected:
    GameSession& Launch(const std::string& address = {}) {
        session.reset();
        session.emplace(folder.Path(), std::string(), address);
        session->Launch();
        return *session;
    }
    void Pause() { session->engine.GetApplication().NotifyPause(true); }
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
    std::optional<GameSession> session;
};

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
    EXPECT_EQ(first.game->AccumulatedScore, 90);
    EXPECT_EQ(first.backend->StatusInfo(), "SIGN IN SUCCESS, ALL GOOD!");
    EXPECT_EQ(first.backend->UserInfo().UserId, "17");

    first.classic->HiScore = 41;
    first.Step();
    server.Script(ScriptedServer::JsonFor("SAVEJSONDATA_PLAYER", 200, R"({"scriptData":{}})"));
    Pause();
    ASSERT_TRUE(StepUntil(first, [&] { return Sent("SAVEJSONDATA_PLAYER") == 1; }));

    // The next launch restores the player; the service cannot be reached, so the device file serves.
    GameSession& second = Launch();
    EXPECT_TRUE(second.backend->IsAuthenticated());
    ASSERT_TRUE(StepUntil(second, [&] { return second.classic->HiScore == 41; }));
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
    EXPECT_NE(folder.Read("GameData.json").find("\"AccumulatedScore\": 30,"), std::string::npos);
}

TEST_F(CloudProgress, AnUnknownAddressRegistersAndItsProgressBecomesTheCloudCopy) {
    GameSession& game = Launch(server.Address());
    game.game->AccumulatedScore = 25;
    game.Step();
    server.Script(ScriptedServer::JsonFor(
        "ann@example.com", 401,
        R"({"playerId":null,"error":{"code":"UNRECOGNISED","DETAILS":"UNRECOGNISED"}})"));
    server.Script(ScriptedServer::JsonFor("displayName", 200, SignedIn));
    server.Script(ScriptedServer::JsonFor("SAVEJSONDATA_PLAYER", 200, R"({"scriptData":{}})"));
    server.Script(ScriptedServer::JsonFor("SUBMITSCORE", 200, R"({"scriptData":{"newBest":true}})"));
    int failures = 0;
    int successes = 0;
    game.backend->RegisterOrAuthenticate(
        "ann@example.com", "correct horse", "Ann", [&] { ++successes; }, [&] { ++failures; });
    EXPECT_EQ(game.backend->StatusInfo(), "SIGNING YOU IN...");
    ASSERT_TRUE(StepUntil(game, [&] { return failures == 1; }));
    EXPECT_EQ(game.backend->StatusInfo(), "SIGN IN FAILED");
    ASSERT_TRUE(StepUntil(game, [&] { return successes == 1; }));
    EXPECT_EQ(game.backend->StatusInfo(), "SIGN IN SUCCESS, ALL GOOD!");
    ASSERT_TRUE(StepUntil(game, [&] { return Sent("SAVEJSONDATA_PLAYER") == 1; }));
    EXPECT_EQ(Sent(R"("AccumulatedScore":25)"), 1U);
    EXPECT_NE(folder.Read("UserInfoData.json").find("\"IsSignedInLastTime\": true"), std::string::npos);
    EXPECT_EQ(folder.Read("UserInfoData.json").find("correct horse"), std::string::npos);
}

} // namespace
} // namespace zeroin::testing
