#pragma once

#include "ServerHarness.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace zeroin::server::testing {

inline constexpr const char* Classic = "LEADERBOARD_CLASSIC";
inline constexpr const char* Survival = "LEADERBOARD_SURVIVAL";
inline constexpr const char* ClassicEvent = "SUBMITSCORELEADERBOARD_CLASSIC";
inline constexpr const char* SurvivalEvent = "SUBMITSCORELEADERBOARD_SURVIVAL";

// Another process sees a sign-out or a deletion within its revocation poll (100 ms by default) and a
// score within its board refresh (2 ms); tests allow this much, for machines loaded by sanitizers.
inline constexpr double CrossProcessSeconds = 3.0;

// Asks until the reply passes the check or the time is up, and gives the last reply.
template <typename Ask, typename Check> Reply Eventually(Ask&& ask, Check&& check, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto reply = ask();
    while (!check(reply) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reply = ask();
    }
    return reply;
}

// One fresh database per test, on each kind of storage, and a server started on it on demand.
class ServerTest : public ::testing::TestWithParam<TestDatabase::Kind> {
protected:
    void SetUp() override { database = std::make_unique<TestDatabase>(GetParam()); }

    Client& Start(std::vector<std::string> extraArgs = {}) {
        server = std::make_unique<ServerProcess>(database->Url(), std::move(extraArgs));
        client = std::make_unique<Client>(server->Port());
        return *client;
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<Client> client;
};

inline std::string KindName(const ::testing::TestParamInfo<TestDatabase::Kind>& info) {
    return KindText(info.param);
}

} // namespace zeroin::server::testing
