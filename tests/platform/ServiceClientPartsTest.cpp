#include "platform/engine/Engine.hpp"
#include "platform/engine/MainThreadQueue.hpp"
#include "platform/network/HealthSchedule.hpp"
#include "platform/network/ServiceAddress.hpp"
#include "platform/network/SessionStore.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace zeroin::platform {
namespace {

TEST(ServiceAddress, TakesPlainHttpOnlyToThisDevice) {
    struct Case {
        const char* text;
        const char* base; // nullptr: refused
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8088", "http://127.0.0.1:8088"},
        {"http://127.1.2.3:9/", "http://127.1.2.3:9"},
        {"http://localhost:8088/", "http://localhost:8088"},
        {"http://[::1]:8088", "http://[::1]:8088"},
        {"https://games.example.com", "https://games.example.com"},
        {"https://games.example.com:8443/zeroin/", "https://games.example.com:8443/zeroin"},
        {"http://games.example.com", nullptr},
        {"http://192.168.1.20:8088", nullptr},
        {"http://127.0.0.1.example.com", nullptr},
        {"http://localhost.example.com", nullptr},
        {"ftp://127.0.0.1", nullptr},
        {"file:///etc/passwd", nullptr},
        {"https://user:secret@games.example.com", nullptr},
        {"https://games.example.com/?next=1", nullptr},
        {"127.0.0.1:8088", nullptr},
        {"", nullptr},
        {"not an address", nullptr},
    };
    for (const auto& c : cases) {
        const auto address = ServiceAddress::Parse(c.text);
        if (c.base == nullptr) {
            EXPECT_FALSE(address) << c.text;
        } else {
            ASSERT_TRUE(address) << c.text;
            EXPECT_EQ(address->Base(), c.base) << c.text;
            EXPECT_EQ(address->Url("/health"), std::string(c.base) + "/health");
        }
    }
}

TEST(HealthSchedule, ChecksAtOnceThenBacksOffWhileUnreachable) {
    HealthSchedule schedule({.interval = 5.0, .firstRetry = 0.5, .longestRetry = 4.0});
    EXPECT_TRUE(schedule.IsDue(0.0));
    EXPECT_FALSE(schedule.IsAvailable());

    schedule.CheckStarted();
    EXPECT_FALSE(schedule.IsDue(100.0)) << "one check at a time";

    struct Step {
        bool reachable;
        bool changed;
        double nextCheck;
    };
    // Each outcome is recorded at time 10.
    const std::vector<Step> steps = {
        {false, false, 10.5}, {false, false, 11.0}, {false, false, 12.0}, {false, false, 14.0},
        {false, false, 14.0}, {true, true, 15.0},   {true, false, 15.0},  {false, true, 10.5},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(schedule.RecordCheck(steps[i].reachable, 10.0), steps[i].changed) << "step " << i;
        EXPECT_EQ(schedule.IsAvailable(), steps[i].reachable) << "step " << i;
        EXPECT_DOUBLE_EQ(schedule.NextCheck(), steps[i].nextCheck) << "step " << i;
    }
}

TEST(HealthSchedule, AFailedRequestBringsTheNextCheckForward) {
    HealthSchedule schedule({.interval = 5.0, .firstRetry = 0.5, .longestRetry = 4.0});
    schedule.CheckStarted();
    EXPECT_TRUE(schedule.RecordCheck(true, 0.0));
    EXPECT_FALSE(schedule.IsDue(1.0));

    EXPECT_TRUE(schedule.RecordRequest(false, 1.0));
    EXPECT_FALSE(schedule.IsAvailable());
    EXPECT_TRUE(schedule.IsDue(1.5));

    EXPECT_TRUE(schedule.RecordRequest(true, 1.2)) << "any answer means the service is there";
    EXPECT_TRUE(schedule.IsAvailable());
}

class SessionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zeroin-session-" + std::to_string(::getpid()) + "-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteFile(const std::string& text) const { std::ofstream(folder / "ServiceSession.json") << text; }

    std::filesystem::path folder;
};

TEST_F(SessionStoreTest, KeepsTheSessionInAFileOnlyTheOwnerReads) {
    const SessionStore store(folder / "ServiceSession.json");
    ASSERT_TRUE(store.Save({"token-one", 2000, "17"}));
    ASSERT_TRUE(store.Save({"token-two", 3000, "17"}));

    const auto permissions = std::filesystem::status(store.File()).permissions();
    EXPECT_EQ(permissions, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto loaded = SessionStore(store.File()).Load(1000);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->authToken, "token-two");
    EXPECT_EQ(loaded->expiresAt, 3000);
    EXPECT_EQ(loaded->playerId, "17");
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";

    store.Clear();
    EXPECT_FALSE(store.Load(1000));
}

TEST_F(SessionStoreTest, RestoresNothingFromAnEndedOrDamagedSession) {
    const SessionStore store(folder / "ServiceSession.json");
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"authToken":"t","expiresAt":5000,"playerId":"1"})", true},
        {R"({"authToken":"t","expiresAt":1000,"playerId":"1"})", false},
        {R"({"authToken":"t","expiresAt":999,"playerId":"1"})", false},
        {R"({"authToken":"","expiresAt":5000})", false},
        {R"({"authToken":42})", false},
        {R"({"authToken":"t","exp)", false},
        {"null", false},
        {"", false},
    };
    for (const auto& [text, restored] : cases) {
        WriteFile(text);
        EXPECT_EQ(store.Load(1000).has_value(), restored) << text;
    }
}

TEST(MainThreadQueue, TheFrameLoopRunsWhatOtherThreadsPost) {
    Engine engine;
    std::vector<int> ran;
    auto queue = engine.MainThread();
    queue->Post([&] { ran.push_back(1); });
    queue->Post([&] { throw std::runtime_error("a failing reply"); });
    queue->Post([&] {
        ran.push_back(2);
        queue->Post([&] { ran.push_back(3); });
    });
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";

    engine.Step(0.016F);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}))
        << "a failure does not stop the rest; a post while draining waits";
    engine.Step(0.016F);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    engine.Step(0.016F);
    EXPECT_EQ(ran.size(), 3U) << "each call runs once";
}

} // namespace
} // namespace zeroin::platform
