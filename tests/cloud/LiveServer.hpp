#pragma once

#include "ServerHarness.hpp"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zeroin::testing {

namespace harness = server::testing;

inline constexpr const char* Password = "correct horse";

// The real zeroin-server on a loopback port of its own with a fresh SQLite database. It can be stopped
// and started again on the same port and database, as a server that goes away and comes back.
class LiveServer {
public:
    LiveServer() { StartServer(); }

    void StopServer();
    void StartServer();
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port); }

    // The progress record of the account's cloud copy as the server holds it, or null without one.
    nlohmann::json CloudCopy(const std::string& email);
    // Registers an account beside the game and sets its score in the leaderboard of the event.
    void AddRival(const std::string& email, const std::string& name, const std::string& scoreEvent,
                  std::int64_t score);
    // Renames one of the server's tables away and back, so that every request that needs it fails.
    void HideTable(const std::string& table, bool hidden);

    // More of the server's options, for its next start.
    std::vector<std::string> serverArgs;
    harness::TestDatabase database{harness::TestDatabase::Kind::Sqlite};
    std::unique_ptr<harness::ServerProcess> server;
    std::uint16_t port = 0;
    std::unique_ptr<harness::Client> client;
};

} // namespace zeroin::testing
