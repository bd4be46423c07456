#pragma once

#include "ServerHarness.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace zeroin::server::testing {

inline constexpr const char* Classic = "LEADERBOARD_CLASSIC";
inline constexpr const char* Survival = "LEADERBOARD_SURVIVAL";
inline constexpr const char* ClassicEvent = "SUBMITSCORELEADERBOARD_CLASSIC";
inline constexpr const char* SurvivalEvent = "SUBMITSCORELEADERBOARD_SURVIVAL";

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
    return info.param == TestDatabase::Kind::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace zeroin::server::testing
