#include "server/Config.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace zeroin::server {

namespace {

using nlohmann::json;

template <typename T> void Read(const json& object, const char* name, T& into) {
    if (!object.contains(name)) {
        return;
    }
    try {
        into = object.at(name).get<T>();
    } catch (const json::exception&) {
        throw ConfigError(std::string("configuration member \"") + name + "\" has the wrong type");
    }
}

const json& Section(const json& root, const char* name) {
    static const json empty = json::object();
    if (!root.contains(name)) {
        return empty;
    }
    if (!root.at(name).is_object()) {
        throw ConfigError(std::string("configuration member \"") + name + "\" must be an object");
    }
    return root.at(name);
}

double ParseNumber(const std::string& flag, const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size() || !(value >= 0)) {
            throw ConfigError(flag + " needs a number of zero or more, not \"" + text + "\"");
        }
        return value;
    } catch (const std::logic_error&) {
        throw ConfigError(flag + " needs a number, not \"" + text + "\"");
    }
}

long ParseInteger(const std::string& flag, const std::string& text, long low, long high) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        throw ConfigError(flag + " needs a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not \"" + text + "\"");
    }
    return value;
}

LeaderboardConfig ParseLeaderboardFlag(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        throw ConfigError("--leaderboard needs SHORTCODE=SCOREEVENT, not \"" + text + "\"");
    }
    return {text.substr(0, equals), text.substr(equals + 1)};
}

} // namespace

void ApplyConfigText(ServerConfig& config, const std::string& text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw ConfigError(std::string("the configuration is not valid JSON: ") + e.what());
    }
    if (!root.is_object()) {
        throw ConfigError("the configuration must be a JSON object");
    }
    const auto& listen = Section(root, "listen");
    Read(listen, "address", config.listenAddress);
    Read(listen, "port", config.port);
    Read(root, "database", config.database);
    const auto& tls = Section(root, "tls");
    Read(tls, "certificate", config.tlsCertificate);
    Read(tls, "privateKey", config.tlsPrivateKey);
    Read(root, "ioThreads", config.ioThreads);
    Read(root, "workerThreads", config.workerThreads);
    Read(root, "idleTimeoutSeconds", config.idleTimeoutSeconds);
    const auto& sessions = Section(root, "sessions");
    Read(sessions, "ttlSeconds", config.sessionTtlSeconds);
    const auto& lockout = Section(root, "lockout");
    Read(lockout, "failuresPerAddress", config.lockoutFailuresPerAddress);
    Read(lockout, "failuresPerClient", config.lockoutFailuresPerClient);
    Read(lockout, "windowSeconds", config.lockoutWindowSeconds);
    Read(lockout, "durationSeconds", config.lockoutDurationSeconds);
    const auto& rate = Section(root, "authRateLimit");
    Read(rate, "perSecond", config.authRatePerSecond);
    Read(rate, "burst", config.authBurst);
    Read(root, "keepDataVersions", config.keepDataVersions);
    const auto& limits = Section(root, "limits");
    Read(limits, "maxBodyBytes", config.limits.maxBodyBytes);
    Read(limits, "maxJsonDepth", config.limits.maxJsonDepth);
    Read(limits, "maxStringBytes", config.limits.maxStringBytes);
    Read(limits, "maxAttributes", config.limits.maxAttributes);
    Read(limits, "maxDataBytes", config.limits.maxDataBytes);
    Read(limits, "maxEntryCount", config.limits.maxEntryCount);
    Read(root, "logRequests", config.logRequests);
    Read(root, "trustProxy", config.trustProxy);
    Read(root, "webRoot", config.webRoot);
    if (root.contains("allowedOrigins")) {
        const auto& origins = root.at("allowedOrigins");
        if (!origins.is_array() ||
            !std::all_of(origins.begin(), origins.end(), [](const auto& o) { return o.is_string(); })) {
            throw ConfigError("configuration member \"allowedOrigins\" must be an array of strings");
        }
        config.allowedOrigins = origins.template get<std::vector<std::string>>();
    }
    if (root.contains("leaderboards")) {
        const auto& boards = root.at("leaderboards");
        if (!boards.is_array()) {
            throw ConfigError("configuration member \"leaderboards\" must be an array");
        }
        config.leaderboards.clear();
        for (const auto& board : boards) {
            if (!board.is_object() || !board.contains("shortCode") || !board.contains("scoreEvent") ||
                !board.at("shortCode").is_string() || !board.at("scoreEvent").is_string()) {
                throw ConfigError("each leaderboard needs the strings \"shortCode\" and \"scoreEvent\"");
            }
            config.leaderboards.push_back(
                {board.at("shortCode").get<std::string>(), board.at("scoreEvent").get<std::string>()});
        }
    }
}

std::string UsageText() {
    return R"(usage: zeroin-server [options]
  --config FILE               JSON configuration, read before the other options
  --listen ADDRESS            address to listen on (default 127.0.0.1)
  --port N                    port to listen on (default 8088; 0 picks a free one)
  --port-file FILE            write the bound port here once listening
  --database URL              sqlite:PATH (default sqlite:zeroin.db) or postgresql://...
  --tls-cert FILE             PEM certificate chain; with --tls-key, serve HTTPS
  --tls-key FILE              PEM private key
  --io-threads N              threads running the network (default 2)
  --worker-threads N          threads running requests (default 4)
  --session-ttl SECONDS       lifetime of a sign-in token (default 30 days)
  --lockout-failures N        failed sign-ins of one address that lock it (default 5)
  --lockout-client-failures N failed sign-ins from one client address that lock it (default 20)
  --lockout-window SECONDS    window over which failures count (default 900)
  --lockout-duration SECONDS  how long a lock lasts (default 900)
  --auth-rate N               sign-in and registration requests per second per client (default 5)
  --auth-burst N              burst allowed above that rate (default 20)
  --keep-versions N           saved versions kept per data key (default 5)
  --leaderboard CODE=EVENT    a leaderboard and its score event; repeat; replaces the default two
  --trust-proxy               take the client address from X-Forwarded-For (behind nginx)
  --web-root DIR              serve the web build's files from this folder
  --allow-origin ORIGIN       let pages from this origin call the service (CORS); repeat
  --quiet                     no log line per request
  --help                      this text
Operator commands (run beside the server, same --database):
  zeroin-server data-versions --database URL --player ID --key KEY
  zeroin-server restore-data --database URL --player ID --key KEY --version V
)";
}

std::optional<ServerConfig> ParseCommandLine(const std::vector<std::string>& args) {
    ServerConfig config;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            return std::nullopt;
        }
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) {
                throw ConfigError("--config needs a file");
            }
            std::ifstream in(args[i + 1]);
            if (!in) {
                throw ConfigError("cannot read the configuration file " + args[i + 1]);
            }
            std::stringstream text;
            text << in.rdbuf();
            ApplyConfigText(config, text.str());
        }
    }
    bool leaderboardsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--quiet") {
            config.logRequests = false;
            continue;
        }
        if (flag == "--trust-proxy") {
            config.trustProxy = true;
            continue;
        }
        if (!flag.starts_with("--")) {
            throw ConfigError("unexpected argument \"" + flag + "\" (see --help)");
        }
        if (i + 1 >= args.size()) {
            throw ConfigError(flag + " needs a value (see --help)");
        }
        const std::string& value = args[++i];
        if (flag == "--config") {
        } else if (flag == "--listen") {
            config.listenAddress = value;
        } else if (flag == "--port") {
            config.port = static_cast<std::uint16_t>(ParseInteger(flag, value, 0, 65535));
        } else if (flag == "--port-file") {
            config.portFile = value;
        } else if (flag == "--web-root") {
            config.webRoot = value;
        } else if (flag == "--allow-origin") {
            config.allowedOrigins.push_back(value);
        } else if (flag == "--database") {
            config.database = value;
        } else if (flag == "--tls-cert") {
            config.tlsCertificate = value;
        } else if (flag == "--tls-key") {
            config.tlsPrivateKey = value;
        } else if (flag == "--io-threads") {
            config.ioThreads = static_cast<int>(ParseInteger(flag, value, 1, 256));
        } else if (flag == "--worker-threads") {
            config.workerThreads = static_cast<int>(ParseInteger(flag, value, 1, 256));
        } else if (flag == "--session-ttl") {
            config.sessionTtlSeconds = ParseNumber(flag, value);
        } else if (flag == "--lockout-failures") {
            config.lockoutFailuresPerAddress = static_cast<int>(ParseInteger(flag, value, 1, 1000000));
        } else if (flag == "--lockout-client-failures") {
            config.lockoutFailuresPerClient = static_cast<int>(ParseInteger(flag, value, 1, 1000000));
        } else if (flag == "--lockout-window") {
            config.lockoutWindowSeconds = ParseNumber(flag, value);
        } else if (flag == "--lockout-duration") {
            config.lockoutDurationSeconds = ParseNumber(flag, value);
        } else if (flag == "--auth-rate") {
            config.authRatePerSecond = ParseNumber(flag, value);
        } else if (flag == "--auth-burst") {
            config.authBurst = ParseNumber(flag, value);
        } else if (flag == "--keep-versions") {
            config.keepDataVersions = static_cast<int>(ParseInteger(flag, value, 1, 1000));
        } else if (flag == "--leaderboard") {
            if (!leaderboardsGiven) {
                config.leaderboards.clear();
                leaderboardsGiven = true;
            }
            config.leaderboards.push_back(ParseLeaderboardFlag(value));
        } else {
            throw ConfigError("unknown option " + flag + " (see --help)");
        }
    }
    Validate(config);
    return config;
}

void Validate(const ServerConfig& config) {
    if (config.leaderboards.empty()) {
        throw ConfigError("no leaderboards are configured");
    }
    std::set<std::string> codes;
    std::set<std::string> events = {"SAVEJSONDATA_PLAYER", "LOADJSONDATA_PLAYER"};
    for (const auto& board : config.leaderboards) {
        if (board.shortCode.empty() || board.scoreEvent.empty()) {
            throw ConfigError("a leaderboard has an empty short code or score event");
        }
        if (!codes.insert(board.shortCode).second) {
            throw ConfigError("the leaderboard " + board.shortCode + " is configured twice");
        }
        if (!events.insert(board.scoreEvent).second) {
            throw ConfigError("the event " + board.scoreEvent + " is configured twice");
        }
    }
    if (config.ioThreads < 1 || config.workerThreads < 1) {
        throw ConfigError("ioThreads and workerThreads must be at least 1");
    }
    if (config.tlsCertificate.empty() != config.tlsPrivateKey.empty()) {
        throw ConfigError("TLS needs both a certificate and a private key");
    }
    if (config.keepDataVersions < 1) {
        throw ConfigError("keepDataVersions must be at least 1");
    }
    if (config.lockoutFailuresPerAddress < 1 || config.lockoutFailuresPerClient < 1) {
        throw ConfigError("lockout failure counts must be at least 1");
    }
}

} // namespace zeroin::server
