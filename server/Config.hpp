#pragma once

#include "server/Cores.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeroin::server {

struct LeaderboardConfig {
    std::string shortCode;
    std::string scoreEvent;
    // The ranked mode (rules/RankedModes.hpp) whose plays the board ranks; empty: a board of bare scores,
    // which takes no play record and ranks only with unverifiedScores "accept".
    std::string mode;
};

struct Limits {
    // Room for the largest play record (protocol::MaxRecordBytes) and the event around it.
    std::size_t maxBodyBytes = std::size_t{512} * 1024;
    std::size_t maxJsonDepth = 32;
    std::size_t maxStringBytes = std::size_t{8} * 1024;
    std::size_t maxAttributes = 16;
    std::size_t maxDataBytes = std::size_t{64} * 1024;
    std::size_t maxKeyBytes = 64;
    std::size_t maxDisplayNameChars = 32;
    std::size_t maxPasswordBytes = 1024;
    std::size_t minPasswordChars = 8;
    std::int64_t maxEntryCount = 100;
    std::size_t maxLeaderboardsPerQuery = 16;
};

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 8088;
    std::string database = "sqlite:zeroin.db";
    std::string tlsCertificate;
    std::string tlsPrivateKey;
    int ioThreads = DefaultNetworkThreads();
    int workerThreads = DefaultWorkerThreads();
    // A kept connection may wait this long for its next request...
    double idleTimeoutSeconds = 300;
    // ...but a request's header and body (and a TLS handshake, and a reply) must pass within this.
    double readTimeoutSeconds = 10;
    // On SIGTERM, running requests get this long to answer before the server stops anyway.
    double drainSeconds = 10;
    std::size_t maxConnections = 4000;
    std::size_t maxConnectionsPerClient = 100;

    double sessionTtlSeconds = 30.0 * 24 * 3600;
    // Sessions kept in memory (0: every signed-in request reads its session from the database).
    std::size_t sessionCacheEntries = 1000000;
    // How often the sign-outs and deletions other processes record are looked for: the longest a
    // revoked token still works on another process.
    double revocationPollMilliseconds = 100;
    // How often the leaderboards look for other processes' score changes.
    double boardRefreshMilliseconds = 2;
    // When set ("HOST:PORT"), the leaderboards live in this Redis, shared by every process that names it
    // with the same key prefix; the database stays the store of record (see server/RedisBoard.hpp).
    std::string redisAddress;
    std::string redisKeyPrefix = "zeroin:";
    // Group commit: scores and saves of cached sessions are committed together, at most this many in
    // one transaction, a batch gathering for at most this long while other batches commit.
    std::size_t writeBatchMaxWrites = 256;
    double writeBatchDelayMilliseconds = 1;

    // Failed sign-ins counted over a sliding window; reaching the count locks for the duration.
    int lockoutFailuresPerAddress = 5;
    int lockoutFailuresPerClient = 20;
    double lockoutWindowSeconds = 15 * 60;
    double lockoutDurationSeconds = 15 * 60;

    // Token bucket per client address for sign-in and registration.
    double authRatePerSecond = 5;
    double authBurst = 20;

    int keepDataVersions = 5;
    Limits limits;

    // Replays of submitted plays: no person taps two tiles closer together than this.
    int minTapGapMs = 40;
    // A score event without a play record ("refuse" or "accept"): accepted scores rank unchecked.
    std::string unverifiedScores = "refuse";
    // How long a play's ticket stays good: longer than any play, and than a day of playing offline
    // before the game is back online to submit.
    double ticketTtlSeconds = 24.0 * 3600;
    // Added to the clock that says which UTC day the daily challenge is on (rehearsing another day's).
    double dailyClockOffsetSeconds = 0;

    std::vector<LeaderboardConfig> leaderboards = {
        {"LEADERBOARD_CLASSIC", "SUBMITSCORELEADERBOARD_CLASSIC", "Classic"},
        {"LEADERBOARD_SURVIVAL", "SUBMITSCORELEADERBOARD_SURVIVAL", "Survival"},
        {"LEADERBOARD_DAILY", "SUBMITSCORELEADERBOARD_DAILY", "Daily"},
    };

    bool logRequests = true;
    // Behind a reverse proxy on this machine, the client address is the last one of X-Forwarded-For.
    bool trustProxy = false;
    // After listening, the bound port is written here (useful with port 0).
    std::string portFile;
    // Pages from these origins ("https://play.example.com") may call the service from a browser.
    std::vector<std::string> allowedOrigins;
    // When set, GET and HEAD of other paths serve the files in this folder (the web build).
    std::string webRoot;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies a JSON configuration text over the defaults; members not given keep them.
void ApplyConfigText(ServerConfig& config, const std::string& text);

// "--name=value" becomes "--name", "value" for each option takesValue names; a value taken apart
// from its option stays whole.
std::vector<std::string> SplitInlineValues(const std::vector<std::string>& args,
                                           const std::function<bool(const std::string&)>& takesValue);

// Reads "--config FILE" first, then every other flag over it. Nothing when --help was asked.
std::optional<ServerConfig> ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

// Refuses settings that cannot work (no leaderboards, duplicate codes, zero threads, half a TLS pair).
void Validate(const ServerConfig& config);

} // namespace zeroin::server
