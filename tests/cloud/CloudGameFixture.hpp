#pragma once

#include "ServerHarness.hpp"
#include "tests/support/GameSession.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zeroin::testing {

namespace harness = server::testing;

inline constexpr const char* Password = "correct horse";

// The game with the shipped cloud backend against the real zeroin-server on a loopback port of its own,
// with a fresh SQLite database. The server can be stopped and started again on the same port and
// database, as a server that goes away and comes back.
class CloudGame : public ::testing::Test {
protected:
    CloudGame();

    void StopServer();
    void StartServer();
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port); }

    // A fresh data folder, kept until the launches on it have ended.
    const TempFolder& NewFolder() { return folders.emplace_back(); }
    // One launch of the game on the data folder; the launch before it ends first.
    GameSession& Launch(const TempFolder& folder);

    // Steps frames with a short real wait between them, so that the replies can arrive, until the
    // condition holds; the deadline only keeps a broken run from hanging. The status texts of the
    // backend are kept as the account screen would show them, one entry per change.
    bool StepUntil(const std::function<bool()>& condition,
                   std::chrono::seconds deadline = std::chrono::seconds(60));

    // Starts the account flow as the sign-in button does, counting how it ends.
    void SignIn(const std::string& email, const std::string& password, const std::string& displayName);

    // The progress record of the account's cloud copy as the server holds it, or null without one.
    nlohmann::json CloudCopy(const std::string& email);
    // Registers an account beside the game and sets its score in the leaderboard of the event.
    void AddRival(const std::string& email, const std::string& name, const std::string& scoreEvent,
                  std::int64_t score);

    harness::TestDatabase database{harness::TestDatabase::Kind::Sqlite};
    std::unique_ptr<harness::ServerProcess> server;
    std::uint16_t port = 0;
    std::unique_ptr<harness::Client> client;
    LogCapture log;
    std::list<TempFolder> folders;
    std::optional<GameSession> session;
    std::vector<std::string> statuses;
    int successes = 0;
    int failures = 0;
};

} // namespace zeroin::testing
