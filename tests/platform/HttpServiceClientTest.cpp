#include "platform/network/HttpServiceClient.hpp"

#include "ScriptedServer.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zeroin::platform {
namespace {

using testing::ScriptedServer;
using Ending = ScriptedServer::Ending;

// Plays the frame loop's part: drains the main-thread queue until the condition holds. The deadline only
// keeps a broken client from hanging the run.
bool PumpUntil(MainThreadQueue& queue, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is looked at before the first drain, so one that already holds returns true
    // without running anything queued.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        queue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Every reply a request got.
struct Replies {
    std::vector<ServiceReply> got;
    // The handler keeps a pointer to this object, so the object must neither move nor go away
    // while a reply can still arrive.
    ServiceClient::ReplyHandler Handler() {
        return [this](const ServiceReply& reply) { got.push_back(reply); };
    }
};

class HttpServiceClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run side by side from
        // sharing a session file.
        folder = std::filesystem::temp_directory_path() /
                 ("zeroin-client-" + std::to_string(::getpid()) + "-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The client goes before the folder, because its session file lives there.
        client.reset();
        std::filesystem::remove_all(folder);
    }

    // Makes a client over the fixture's folder and queue. Calling it twice in one test stands for
    // a restart of the game: the second client finds the session file that the first one left.
    std::unique_ptr<HttpServiceClient> MakeClient(const std::string& address) {
        HttpServiceClient::Options options;
        options.address = address;
        options.sessionFile = folder / "ServiceSession.json";
        options.mainThread = queue;
        options.http.connectTimeoutMs = 2000;
        // A server that falls silent costs a test 1.5 seconds, well inside the 20 seconds
        // PumpUntil allows.
        options.http.requestTimeoutMs = 1500;
        // The limit of 65536 bytes lies between two of the broken replies below, one above it and
        // one just under it.
        options.http.largestReply = std::size_t{64} * 1024U;
        options.health = {.interval = 0.05, .firstRetry = 0.05, .longestRetry = 0.2};
        return std::make_unique<HttpServiceClient>(std::move(options));
    }

    // Waits for the request's one reply, then drains on a little to see that no second one comes.
    const ServiceReply& OnlyReply(Replies& replies) {
        EXPECT_TRUE(PumpUntil(*queue, [&] { return !replies.got.empty(); }));
        for (int i = 0; i < 20; ++i) {
            queue->Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(replies.got.size(), 1U);
        return replies.got.front();
    }

    // Signs in through the real request and not by writing a session file. It therefore takes up
    // the first entry in the server's record, and tests that look at requests by index start their
    // own at 1.
    void SignIn() {
        // The expiry time lies decades ahead, so the session does not run out during a test.
        server.Script(ScriptedServer::Json(
            200, R"({"playerId":"17","displayName":"Ann","authToken":"tok-17","expiresAt":4102444800})"));
        Replies replies;
        client->Authenticate("ann@example.com", "correct horse", replies.Handler());
        ASSERT_TRUE(OnlyReply(replies).ok);
    }

    std::filesystem::path folder;
    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
    ScriptedServer server;
    std::unique_ptr<HttpServiceClient> client;
};

TEST_F(HttpServiceClientTest, ABrokenReplyIsAFailureReportedOnce) {
    // 100 KiB, over the client's 64 KiB limit for a reply.
    const std::string big(std::size_t{100} * 1024U, 'x');
    struct Case {
        const char* name;
        ScriptedServer::Reply reply;
        const char* code;
    };
    // The codes separate three outcomes: BAD_REPLY for anything that cannot be read as a proper
    // answer, TIMEOUT for silence, and the service's own code when a well-formed error arrives.
    // The truncated body promises 100 bytes and sends 12. The deeply nested one has 60000
    // brackets, under the limit of 65536, so it has to be refused for its depth and not its size.
    const std::vector<Case> cases = {
        {"not JSON", ScriptedServer::Json(200, "<html>hello</html>"), "BAD_REPLY"},
        {"JSON but no object", ScriptedServer::Json(200, "[1,2]"), "BAD_REPLY"},
        {"no token", ScriptedServer::Json(200, R"({"playerId":"1","displayName":"A"})"), "BAD_REPLY"},
        {"wrong types", ScriptedServer::Json(200, R"({"playerId":1,"displayName":"A","authToken":"t"})"),
         "BAD_REPLY"},
        {"truncated body",
         {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"playerId\":", Ending::Close},
         "BAD_REPLY"},
        {"closed without a word", {"", Ending::Close}, "BAD_REPLY"},
        {"no HTTP", {"NONSENSE\r\n\r\n", Ending::Close}, "BAD_REPLY"},
        {"broken chunks",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n", Ending::Close},
         "BAD_REPLY"},
        {"too large", ScriptedServer::Json(200, R"({"playerId":")" + big + R"("})"), "BAD_REPLY"},
        {"nested too deep, under the size cap",
         ScriptedServer::Json(200,
                              R"({"playerId":)" + std::string(30000, '[') + std::string(30000, ']') + "}"),
         "BAD_REPLY"},
        {"error without an error object", ScriptedServer::Json(401, "{}"), "BAD_REPLY"},
        {"headers, then silence",
         {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{", Ending::Stall},
         "TIMEOUT"},
        {"silence", {"", Ending::Stall}, "TIMEOUT"},
        {"an error reply",
         ScriptedServer::Json(
             401, R"({"playerId":null,"error":{"code":"UNRECOGNISED","DETAILS":"UNRECOGNISED"}})"),
         "UNRECOGNISED"},
    };
    client = MakeClient(server.Address());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Script(c.reply);
        Replies replies;
        client->Authenticate("ann@example.com", "correct horse", replies.Handler());
        const ServiceReply& reply = OnlyReply(replies);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.ErrorText("code"), c.code);
        // None of these replies may leave a player behind, not even those with status 200 and some
        // of the expected fields.
        EXPECT_FALSE(client->IsSignedIn());
        // Removes whatever is left of this case's script, so that it cannot answer the next case.
        server.ClearScript();
    }
    // One request for each case: a broken reply is not followed by another try. The client's
    // health checks are not part of this record, or the count would not come out even.
    EXPECT_EQ(server.Requests().size(), cases.size());
}

// A kept connection that the service closes after reading a request: libcurl would send the request
// again on a new connection. A sign-in, a registration or an event that is not safe to repeat must reach
// the service once and fail once; sent twice, a registration that got through would answer TAKEN.
TEST_F(HttpServiceClientTest, ARequestThatIsNotSafeToRepeatIsSentOnceWhenTheConnectionCloses) {
    const std::string top = R"({"leaderboardShortCode":"LEADERBOARD_CLASSIC","data":[]})";
    // Each entry wraps a call that takes just the reply handler, so the same loop can send all
    // four kinds of request.
    const std::vector<std::pair<const char*, std::function<void(ServiceClient::ReplyHandler)>>> requests = {
        {"sign-in", [&](auto onReply) { client->Authenticate("ann@example.com", "pw", std::move(onReply)); }},
        {"registration",
         [&](auto onReply) { client->Register("ann@example.com", "pw", "Ann", std::move(onReply)); }},
        {"an account deletion", [&](auto onReply) { client->DeleteAccount(std::move(onReply)); }},
        {"an event not safe to repeat",
         [&](auto onReply) {
             client->SendEvent("GRANT_BONUS", {{"POINTS", 5}}, ServiceClient::Repeat::Unsafe,
                               ServiceClient::Order::Any, std::move(onReply));
         }},
    };
    client = MakeClient(server.Address());
    // The deletion and the event are sent only for a signed-in player. The sign-in and
    // registration that fail earlier in the loop must leave this player in place, or the later
    // requests would never reach the server.
    SignIn();
    for (const auto& [name, send] : requests) {
        SCOPED_TRACE(name);
        // A request that leaves its connection open for the next one.
        server.Script(ScriptedServer::Json(200, top));
        Replies warmUp;
        client->GetTopEntries("LEADERBOARD_CLASSIC", 5, warmUp.Handler());
        ASSERT_TRUE(OnlyReply(warmUp).ok);
        // Counted once the warm-up has been answered, so the difference below is due to the
        // request under test alone.
        const auto before = server.Requests().size();
        // The server reads the request and closes without a word, which is the case in which a
        // transport might try again by itself.
        server.Script({"", Ending::Close});
        Replies replies;
        send(replies.Handler());
        const ServiceReply& reply = OnlyReply(replies);
        EXPECT_EQ(reply.ErrorText("code"), "BAD_REPLY");
        EXPECT_EQ(server.Requests().size(), before + 1) << "sent again by the transport";
        server.ClearScript();
    }
}

TEST_F(HttpServiceClientTest, ADeletedAccountIsForgottenAndAFailedDeletionKeepsThePlayer) {
    client = MakeClient(server.Address());
    SignIn();
    // An error from the service means that the account may still exist, so the player stays signed
    // in and can try again.
    server.Script(ScriptedServer::Json(500, R"({"error":{"code":"INTERNAL","message":"try again"}})"));
    Replies failed;
    client->DeleteAccount(failed.Handler());
    EXPECT_EQ(OnlyReply(failed).ErrorText("code"), "INTERNAL");
    EXPECT_TRUE(client->IsSignedIn());

    server.Script(ScriptedServer::Json(200, R"({"deleted":true})"));
    Replies deleted;
    client->DeleteAccount(deleted.Handler());
    EXPECT_TRUE(OnlyReply(deleted).ok);
    // Success drops the session on the client as well, without a separate Reset.
    EXPECT_FALSE(client->IsSignedIn());
    EXPECT_EQ(server.Requests().back().path, "/v1/account/delete");
}

TEST_F(HttpServiceClientTest, AWellFormedReplyInAnyFramingIsASuccess) {
    client = MakeClient(server.Address());
    const std::string body =
        R"({"leaderboardShortCode":"LEADERBOARD_CLASSIC","data":[{"rank":1,"SCORE":9}]})";
    const std::vector<ScriptedServer::Reply> framings = {
        ScriptedServer::Json(200, body),
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" + body.substr(0, 16) + "\r\n" +
             [&] {
                 char size[16];
                 std::snprintf(size, sizeof(size), "%zx", body.size() - 16);
                 return std::string(size);
             }() +
             "\r\n" + body.substr(16) + "\r\n0\r\n\r\n",
         Ending::Keep},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body, Ending::Close},
    };
    for (const auto& framing : framings) {
        server.Script(framing);
        Replies replies;
        client->GetTopEntries("LEADERBOARD_CLASSIC", 20, replies.Handler());
        const ServiceReply& reply = OnlyReply(replies);
        ASSERT_TRUE(reply.ok) << reply.error.dump();
        EXPECT_EQ(reply.body["data"][0]["SCORE"], 9);
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].path, "/v1/leaderboard/top");
    EXPECT_EQ(
        Json::parse(requests[0].body),
        Json::parse(R"({"leaderboardShortCode":"LEADERBOARD_CLASSIC","entryCount":20,"period":"all"})"));
}

TEST_F(HttpServiceClientTest, AvailabilityFollowsTheHealthOfTheService) {
    client = MakeClient(server.Address());
    std::vector<bool> told;
    client->SetAvailabilityHandler([&](bool available) { told.push_back(available); });
    // Nothing has been drained yet, so no health answer can have reached the client's main-thread
    // side.
    EXPECT_FALSE(client->IsAvailable()) << "unavailable until the service has answered";

    ASSERT_TRUE(PumpUntil(*queue, [&] { return client->IsAvailable(); }));
    // Each change is awaited before the next is made; two quick changes could fall between two
    // health checks and go unseen.
    server.SetHealthy(false);
    ASSERT_TRUE(PumpUntil(*queue, [&] { return !client->IsAvailable(); }));
    server.SetHealthy(true);
    ASSERT_TRUE(PumpUntil(*queue, [&] { return client->IsAvailable(); }));
    EXPECT_EQ(told, (std::vector<bool>{true, false, true})) << "told on every change and only then";
}

TEST_F(HttpServiceClientTest, NoServiceMeansUnavailableAndUnreachable) {
    // The inner server is destroyed at the end of the block, which leaves a well-formed address
    // where nobody answers any more.
    std::string address;
    {
        ScriptedServer gone;
        address = gone.Address();
    }
    client = MakeClient(address);
    Replies replies;
    client->GetTopEntries("LEADERBOARD_CLASSIC", 20, replies.Handler());
    const ServiceReply& reply = OnlyReply(replies);
    EXPECT_EQ(reply.ErrorText("code"), "UNREACHABLE");
    // No HTTP reply came in, so there is no status code to pass on.
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(client->IsAvailable());
}

TEST_F(HttpServiceClientTest, ARefusedAddressSendsNothing) {
    client = MakeClient("http://games.example.com");
    Replies replies;
    client->Authenticate("ann@example.com", "correct horse", replies.Handler());
    // BAD_ADDRESS and not UNREACHABLE: the address itself is turned down, and the caller still
    // hears of it through its reply handler.
    EXPECT_EQ(OnlyReply(replies).ErrorText("code"), "BAD_ADDRESS");
    EXPECT_FALSE(client->IsAvailable());
}

// Signing out saves the progress first and revokes the token a little later; a slow service must still
// get the save before the revocation, or the save is refused and the progress never reaches the account.
TEST_F(HttpServiceClientTest, TheSignOutWaitsForTheRequestsSentBeforeIt) {
    client = MakeClient(server.Address());
    SignIn();
    auto slowSave = ScriptedServer::JsonFor("SAVEJSONDATA_PLAYER", 200, R"({"scriptData":{}})");
    // The save's answer is held back for 300 ms, which gives a sign-out that did not wait ample
    // time to overtake it. With a quick answer the order could come out right by chance.
    slowSave.delay = std::chrono::milliseconds(300);
    server.Script(slowSave);
    server.Script(ScriptedServer::JsonFor("{}", 200, "{}"));
    Replies saved;
    client->SendEvent("SAVEJSONDATA_PLAYER", {{"KEY", "GameData"}, {"DATA", {{"GameData", {}}}}},
                      ServiceClient::Repeat::Safe, ServiceClient::Order::Any, saved.Handler());
    // Called while the save is still unanswered. The save must keep its token and its handler, and
    // the revocation has to queue up behind it.
    client->Reset();
    EXPECT_TRUE(OnlyReply(saved).ok);
    // The three requests are the sign-in, the save and the sign-out, in that order.
    ASSERT_TRUE(PumpUntil(*queue, [&] { return server.Requests().size() == 3; }));
    const auto requests = server.Requests();
    ASSERT_EQ(requests[2].path, "/v1/signout");
    ASSERT_TRUE(requests[1].answeredAt.has_value());
    // Compares the moment the server read the sign-out with the moment it had answered the save.
    // The order of arrival alone would not show that the client waited for the answer.
    EXPECT_GE(requests[2].readAt, *requests[1].answeredAt) << "the revocation overtook the save";
}

TEST_F(HttpServiceClientTest, ASaveSentInOrderWaitsForTheOneBeforeIt) {
    client = MakeClient(server.Address());
    SignIn();
    auto slowSave = ScriptedServer::JsonFor("\"older\"", 200, R"({"scriptData":{}})");
    // The older copy is the slow one, so a newer copy sent at once would reach the server before
    // the older had been answered.
    slowSave.delay = std::chrono::milliseconds(300);
    server.Script(slowSave);
    server.Script(ScriptedServer::JsonFor("\"newer\"", 200, R"({"scriptData":{}})"));
    Replies older;
    Replies newer;
    // Both saves are sent back to back without a drain in between. Order::AfterEarlier makes the
    // second wait for the first, which matters because both write the same key: if they crossed,
    // the older copy could end up as the stored one.
    for (auto* copy : {"older", "newer"}) {
        client->SendEvent("SAVEJSONDATA_PLAYER", {{"KEY", "GameData"}, {"DATA", {{"GameData", copy}}}},
                          ServiceClient::Repeat::Safe, ServiceClient::Order::AfterEarlier,
                          (std::string(copy) == "older" ? older : newer).Handler());
    }
    EXPECT_TRUE(OnlyReply(older).ok);
    EXPECT_TRUE(OnlyReply(newer).ok);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3U);
    // Makes sure that the times compared below belong to the older save followed by the newer.
    ASSERT_NE(requests[1].body.find("older"), std::string::npos);
    ASSERT_TRUE(requests[1].answeredAt.has_value());
    EXPECT_GE(requests[2].readAt, *requests[1].answeredAt) << "the newer copy overtook the older one";
}

TEST_F(HttpServiceClientTest, TheSessionOutlivesTheClientUntilReset) {
    client = MakeClient(server.Address());
    EXPECT_FALSE(client->IsSignedIn());
    SignIn();
    EXPECT_TRUE(client->IsSignedIn());
    // The file lets its holder act as the player, so the permissions must be exactly read and
    // write for the owner, with nothing for group or others.
    EXPECT_EQ(std::filesystem::status(folder / "ServiceSession.json").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The right side runs first: the new client reads the session file while the old one still
    // exists. The file must therefore be complete once the sign-in has been reported, and not wait
    // for the client's destructor.
    client = MakeClient(server.Address());
    EXPECT_TRUE(client->IsSignedIn()) << "a new run restores the player";
    server.Script(ScriptedServer::Json(200, R"({"scriptData":{"newBest":true}})"));
    Replies replies;
    client->SendEvent("SUBMITSCORELEADERBOARD_CLASSIC", {{"SCORE", 420}}, ServiceClient::Repeat::Safe,
                      ServiceClient::Order::Any, replies.Handler());
    EXPECT_TRUE(OnlyReply(replies).ok);
    auto requests = server.Requests();
    // Only the sign-in and the score: restoring the player sends no request of its own.
    ASSERT_EQ(requests.size(), 2U);
    // The new client never received this token in a reply, so it can only have come from the
    // session file.
    EXPECT_NE(requests[1].headers.find("Authorization: Bearer tok-17"), std::string::npos);
    EXPECT_EQ(Json::parse(requests[1].body),
              Json::parse(R"({"eventKey":"SUBMITSCORELEADERBOARD_CLASSIC","attributes":{"SCORE":420}})"));
    EXPECT_EQ(requests[0].body.find("tok-17"), std::string::npos);

    server.Script(ScriptedServer::Json(200, "{}"));
    // Reset acts here at once: the player and the file are gone before the service has answered.
    // The sign-out request follows afterwards and still carries the old token, so the client has
    // to hold on to that token until it is sent.
    client->Reset();
    EXPECT_FALSE(client->IsSignedIn());
    EXPECT_FALSE(std::filesystem::exists(folder / "ServiceSession.json"));
    ASSERT_TRUE(PumpUntil(*queue, [&] { return server.Requests().size() == 3; }));
    requests = server.Requests();
    EXPECT_EQ(requests[2].path, "/v1/signout") << "the token is revoked at the service too";
    EXPECT_NE(requests[2].headers.find("Authorization: Bearer tok-17"), std::string::npos);

    client = MakeClient(server.Address());
    EXPECT_FALSE(client->IsSignedIn());
}

// Something other than a session file under its name restores no player, and the start does not wait on it.
TEST_F(HttpServiceClientTest, ASessionFileThatIsAPipeOrALinkRestoresNoOne) {
    const auto file = folder / "ServiceSession.json";
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. A client that simply opened the file would hang in its constructor.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    client = MakeClient(server.Address());
    EXPECT_FALSE(client->IsSignedIn());
    client.reset();
    std::filesystem::remove(file);
    // Reading /dev/zero never comes to an end, so a client that followed the link and read to the
    // end of the file would not finish.
    std::filesystem::create_symlink("/dev/zero", file);
    client = MakeClient(server.Address());
    EXPECT_FALSE(client->IsSignedIn());
}

TEST_F(HttpServiceClientTest, ATokenTheServiceNoLongerKnowsSignsThePlayerOut) {
    client = MakeClient(server.Address());
    SignIn();
    // The service's word that the token is unknown ends the session on the client too, file
    // included. The INTERNAL error in the deletion test, by contrast, leaves the player signed in.
    server.Script(ScriptedServer::Json(401, R"({"error":{"code":"NOT_SIGNED_IN"}})"));
    Replies replies;
    client->GetPlayerEntries({"LEADERBOARD_CLASSIC"}, replies.Handler());
    EXPECT_EQ(OnlyReply(replies).ErrorText("code"), "NOT_SIGNED_IN");
    EXPECT_FALSE(client->IsSignedIn());
    EXPECT_FALSE(std::filesystem::exists(folder / "ServiceSession.json"));

    Replies again;
    // This request is answered by the client itself, with the same code the service uses, so
    // callers can treat both cases alike. The count of 2 covers the sign-in and the request for
    // the entries.
    client->SendEvent("LOADJSONDATA_PLAYER", {{"KEY", "GameData"}}, ServiceClient::Repeat::Safe,
                      ServiceClient::Order::Any, again.Handler());
    EXPECT_EQ(OnlyReply(again).ErrorText("code"), "NOT_SIGNED_IN");
    EXPECT_EQ(server.Requests().size(), 2U) << "a request for a player is not sent without one";
}

TEST_F(HttpServiceClientTest, NothingRunsAfterShutdown) {
    client = MakeClient(server.Address());
    std::vector<bool> told;
    client->SetAvailabilityHandler([&](bool available) { told.push_back(available); });
    server.Script({"", Ending::Stall});
    Replies replies;
    client->GetTopEntries("LEADERBOARD_CLASSIC", 20, replies.Handler());
    // Waits until the server has the request, so that Shutdown meets one that is truly under way
    // and not one still to be sent.
    ASSERT_TRUE(PumpUntil(*queue, [&] { return server.Requests().size() == 1; }));

    client->Shutdown();
    // Changes reported before Shutdown are fine; from here on the count must not grow.
    const auto toldBefore = told.size();
    // Keeps draining for at least 100 ms, so a reply or an availability change queued late would
    // get its chance to run and be noticed.
    for (int i = 0; i < 50; ++i) {
        queue->Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(replies.got.empty());
    EXPECT_EQ(told.size(), toldBefore);
    // After Shutdown a new request is dropped quietly: it does not reach the server, and its
    // handler is not called, not even with an error.
    client->GetTopEntries("LEADERBOARD_CLASSIC", 20, replies.Handler());
    queue->Drain();
    EXPECT_TRUE(replies.got.empty());
    EXPECT_EQ(server.Requests().size(), 1U);
}

} // namespace
} // namespace zeroin::platform
