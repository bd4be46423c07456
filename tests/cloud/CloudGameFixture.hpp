#pragma once

#include "LiveServer.hpp"
#include "tests/support/GameSession.hpp"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace zeroin::testing {

// The game with the shipped cloud backend against the real zeroin-server.
class CloudGame : public ::testing::Test, public LiveServer {
protected:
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

    LogCapture log;
    std::list<TempFolder> folders;
    std::optional<GameSession> session;
    std::vector<std::string> statuses;
    int successes = 0;
    int failures = 0;
};

} // namespace zeroin::testing
