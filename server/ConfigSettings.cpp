#include "server/ConfigSettings.hpp"

#include <string_view>

namespace zeroin::server {

namespace {

constexpr double Day = 24 * 3600;
constexpr double MiB = 1024 * 1024;

} // namespace

// NOLINTNEXTLINE(readability-function-size): one flat table of every setting, read best whole.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> table = {
        {"listen.address", "--listen", "ADDRESS", 0, 0, [](auto& c) { return Target(&c.listenAddress); },
         "IP address to listen on (default 127.0.0.1)"},
        {"listen.port", "--port", "N", 0, 65535, [](auto& c) { return Target(&c.port); },
         "port to listen on (default 8088; 0 picks a free one)"},
        {"portFile", "--port-file", "FILE", 0, 0, [](auto& c) { return Target(&c.portFile); },
         "write the bound port here once listening"},
        {"database", "--database", "URL", 0, 0, [](auto& c) { return Target(&c.database); },
         "sqlite:PATH (default sqlite:zeroin.db) or postgresql://..."},
        {"tls.certificate", "--tls-cert", "FILE", 0, 0, [](auto& c) { return Target(&c.tlsCertificate); },
         "PEM certificate chain; with --tls-key, serve HTTPS (SIGHUP reloads both)"},
        {"tls.privateKey", "--tls-key", "FILE", 0, 0, [](auto& c) { return Target(&c.tlsPrivateKey); },
         "PEM private key"},
        {"ioThreads", "--io-threads", "N", 1, 256, [](auto& c) { return Target(&c.ioThreads); },
         "threads running the network (default: one per core it may use)"},
        {"workerThreads", "--worker-threads", "N", 1, 256, [](auto& c) { return Target(&c.workerThreads); },
         "threads running requests (default: two per core it may use)"},
        {"idleTimeoutSeconds", "--idle-timeout", "SECONDS", 0.1, Day,
         [](auto& c) { return Target(&c.idleTimeoutSeconds); },
         "how long a kept connection may wait for its next request (default 300)"},
        {"readTimeoutSeconds", "--read-timeout", "SECONDS", 0.1, 3600,
         [](auto& c) { return Target(&c.readTimeoutSeconds); },
         "deadline for a request's header and body once it starts, and for a reply (default 10)"},
        {"drainSeconds", "--drain-seconds", "SECONDS", 0, 3600,
         [](auto& c) { return Target(&c.drainSeconds); },
         "on SIGTERM, how long running requests get to answer (default 10)"},
        {"maxConnections", "--max-connections", "N", 1, 1e7,
         [](auto& c) { return Target(&c.maxConnections); },
         "open connections in total; more are closed at once (default 4000)"},
        {"maxConnectionsPerClient", "--max-client-connections", "N", 1, 1e7,
         [](auto& c) { return Target(&c.maxConnectionsPerClient); },
         "open connections from one client address (default 100)"},
        {"sessions.ttlSeconds", "--session-ttl", "SECONDS", 1, 3650 * Day,
         [](auto& c) { return Target(&c.sessionTtlSeconds); },
         "lifetime of a sign-in token (default 30 days)"},
        {"sessions.cacheEntries", "--session-cache-entries", "N", 0, 1e9,
         [](auto& c) { return Target(&c.sessionCacheEntries); },
         "sessions kept in memory; 0 reads each from the database (default 1000000)"},
        {"sessions.revocationPollMilliseconds", "--revocation-poll-ms", "MS", 1, 60000,
         [](auto& c) { return Target(&c.revocationPollMilliseconds); },
         "how often other processes' sign-outs and deletions are looked for (default 100)"},
        {"boardRefreshMilliseconds", "--board-refresh-ms", "MS", 0.1, 60000,
         [](auto& c) { return Target(&c.boardRefreshMilliseconds); },
         "how often the leaderboards look for other processes' scores (default 2)"},
        {"redis.address", "--redis", "HOST:PORT", 0, 0, [](auto& c) { return Target(&c.redisAddress); },
         "keep the leaderboards in this Redis, shared by every process (default: in memory)"},
        {"redis.keyPrefix", "--redis-key-prefix", "TEXT", 0, 0,
         [](auto& c) { return Target(&c.redisKeyPrefix); },
         "start of every Redis key the server uses (default zeroin:)"},
        {"writeBatch.maxWrites", "--write-batch-max", "N", 1, 100000,
         [](auto& c) { return Target(&c.writeBatchMaxWrites); },
         "most scores and saves committed in one transaction (default 256)"},
        {"writeBatch.delayMilliseconds", "--write-batch-delay-ms", "MS", 0, 1000,
         [](auto& c) { return Target(&c.writeBatchDelayMilliseconds); },
         "how long a batch gathers writes while others commit (default 1)"},
        {"lockout.failuresPerAddress", "--lockout-failures", "N", 1, 1e6,
         [](auto& c) { return Target(&c.lockoutFailuresPerAddress); },
         "failed sign-ins of one address that lock it (default 5)"},
        {"lockout.failuresPerClient", "--lockout-client-failures", "N", 1, 1e6,
         [](auto& c) { return Target(&c.lockoutFailuresPerClient); },
         "failed sign-ins from one client address that lock it (default 20)"},
        {"lockout.windowSeconds", "--lockout-window", "SECONDS", 0.001, 365 * Day,
         [](auto& c) { return Target(&c.lockoutWindowSeconds); },
         "window over which failures count (default 900)"},
        {"lockout.durationSeconds", "--lockout-duration", "SECONDS", 0, 365 * Day,
         [](auto& c) { return Target(&c.lockoutDurationSeconds); }, "how long a lock lasts (default 900)"},
        {"authRateLimit.perSecond", "--auth-rate", "N", 0, 1e9,
         [](auto& c) { return Target(&c.authRatePerSecond); },
         "sign-in and registration requests per second per client (default 5)"},
        {"authRateLimit.burst", "--auth-burst", "N", 1, 1e9, [](auto& c) { return Target(&c.authBurst); },
         "burst allowed above that rate (default 20)"},
        {"keepDataVersions", "--keep-versions", "N", 1, 1000,
         [](auto& c) { return Target(&c.keepDataVersions); }, "saved versions kept per data key (default 5)"},
        {"limits.maxBodyBytes", "--max-body-bytes", "N", 2, 64 * MiB,
         [](auto& c) { return Target(&c.limits.maxBodyBytes); }, "largest request body (default 262144)"},
        {"limits.maxJsonDepth", "--max-json-depth", "N", 1, 1000,
         [](auto& c) { return Target(&c.limits.maxJsonDepth); }, "deepest nesting of a body (default 32)"},
        {"limits.maxStringBytes", "--max-string-bytes", "N", 1, 64 * MiB,
         [](auto& c) { return Target(&c.limits.maxStringBytes); },
         "longest string or member name in a body (default 8192)"},
        {"limits.maxAttributes", "--max-attributes", "N", 1, 10000,
         [](auto& c) { return Target(&c.limits.maxAttributes); }, "attributes of one event (default 16)"},
        {"limits.maxDataBytes", "--max-data-bytes", "N", 2, 64 * MiB,
         [](auto& c) { return Target(&c.limits.maxDataBytes); }, "largest saved DATA (default 65536)"},
        {"limits.maxKeyBytes", "--max-key-bytes", "N", 1, 4096,
         [](auto& c) { return Target(&c.limits.maxKeyBytes); }, "longest data KEY (default 64)"},
        {"limits.maxDisplayNameChars", "--max-display-name", "N", 1, 4096,
         [](auto& c) { return Target(&c.limits.maxDisplayNameChars); }, "longest display name (default 32)"},
        {"limits.maxPasswordBytes", "--max-password-bytes", "N", 1, 65536,
         [](auto& c) { return Target(&c.limits.maxPasswordBytes); }, "longest password (default 1024)"},
        {"limits.minPasswordChars", "--min-password", "N", 1, 1024,
         [](auto& c) { return Target(&c.limits.minPasswordChars); }, "shortest password (default 8)"},
        {"limits.maxEntryCount", "--max-entry-count", "N", 1, 100000,
         [](auto& c) { return Target(&c.limits.maxEntryCount); }, "most rows of one top query (default 100)"},
        {"limits.maxLeaderboardsPerQuery", "--max-leaderboards-per-query", "N", 1, 10000,
         [](auto& c) { return Target(&c.limits.maxLeaderboardsPerQuery); },
         "most boards of one player query (default 16)"},
        {"replay.minTapGapMs", "--min-tap-gap-ms", "MS", 1, 1000,
         [](auto& c) { return Target(&c.minTapGapMs); }, "a replayed play's closest taps (default 40)"},
        {"unverifiedScores", "--unverified-scores", "refuse|accept", 0, 0,
         [](auto& c) { return Target(&c.unverifiedScores); },
         "a score event without a play record (default refuse)"},
        {"tickets.ttlSeconds", "--ticket-ttl", "SECONDS", 1, 30 * Day,
         [](auto& c) { return Target(&c.ticketTtlSeconds); },
         "how long a play's ticket stays good (default 86400)"},
        {"daily.clockOffsetSeconds", "--daily-clock-offset", "SECONDS", -3650 * Day, 3650 * Day,
         [](auto& c) { return Target(&c.dailyClockOffsetSeconds); },
         "shift the clock that names the daily's day (default 0)"},
        {"webRoot", "--web-root", "DIR", 0, 0, [](auto& c) { return Target(&c.webRoot); },
         "serve the web build's files from this folder"},
        {"logRequests", "", "", 0, 0, [](auto& c) { return Target(&c.logRequests); },
         "a log line per request (default true; --quiet turns it off)"},
        {"trustProxy", "", "", 0, 0, [](auto& c) { return Target(&c.trustProxy); },
         "take the client address from X-Forwarded-For (--trust-proxy)"},
    };
    return table;
}

const Setting* FindMember(const std::string& member) {
    for (const auto& setting : Settings()) {
        if (member == setting.member) {
            return &setting;
        }
    }
    return nullptr;
}

bool IsSection(const std::string& prefix) {
    for (const auto& setting : Settings()) {
        if (std::string_view(setting.member).starts_with(prefix + ".")) {
            return true;
        }
    }
    return false;
}

} // namespace zeroin::server
