#include "server/Config.hpp"

#include "rules/RankedModes.hpp"
#include "server/ConfigSettings.hpp"
#include "server/ConfigSyntax.hpp"
#include "server/RedisClient.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <variant>

namespace zeroin::server {

namespace {

using nlohmann::json;

std::string Quoted(const std::string& member) {
    return "\"" + member + "\"";
}

// Fifteen digits keep large bounds readable in errors: 64 MiB prints as 67108864, where the
// stream's default of six digits would give 6.71089e+07.
std::string RangeText(const Setting& setting) {
    std::ostringstream out;
    out << std::setprecision(15) << setting.low << " to " << setting.high;
    return out.str();
}

// Takes any JSON number in range that has no fraction, so 4, 4.0 and 1e3 can pass while 4.5 is
// refused. The range test runs on a double before the narrowing cast, so a row's bounds must fit
// the field's type: 65536 for listen.port is refused instead of wrapping to 0.
template <typename Integer>
void AssignInteger(Integer* into, const json& value, const Setting& setting, const std::string& name) {
    const bool whole =
        value.is_number_integer() || (value.is_number_float() && std::isfinite(value.get<double>()) &&
                                      std::floor(value.get<double>()) == value.get<double>());
    const double number = value.is_number() ? value.get<double>() : 0;
    if (!whole || number < setting.low || number > setting.high) {
        throw ConfigError(name + " needs a whole number from " + RangeText(setting) + ", not " +
                          value.dump());
    }
    *into = value.is_number_float() ? static_cast<Integer>(number)
                                    : static_cast<Integer>(value.get<std::int64_t>());
}

// Checks a value against its setting and stores it; name is the member or flag, for the error.
void Assign(ServerConfig& config, const Setting& setting, const json& value, const std::string& name) {
    // The pointer's type picks one branch at compile time. Types are matched strictly: 1 is no
    // boolean, and "8088" in quotes is no port. On a refusal the field keeps its earlier value.
    std::visit(
        [&](auto* into) {
            using T = std::remove_pointer_t<decltype(into)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (!value.is_string()) {
                    throw ConfigError(name + " needs a string, not " + value.dump());
                }
                *into = value.get<std::string>();
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!value.is_boolean()) {
                    throw ConfigError(name + " needs true or false, not " + value.dump());
                }
                *into = value.get<bool>();
            } else if constexpr (std::is_same_v<T, double>) {
                // Whole JSON numbers pass too, so 10 works as well as 10.0. Finiteness is tested
                // on its own because nan, which a flag can spell, compares false with both bounds
                // and would slip past them.
                if (!value.is_number() || !std::isfinite(value.get<double>()) ||
                    value.get<double>() < setting.low || value.get<double>() > setting.high) {
                    throw ConfigError(name + " needs a number from " + RangeText(setting) + ", not " +
                                      value.dump());
                }
                *into = value.get<double>();
            } else {
                AssignInteger(into, value, setting, name);
            }
        },
        setting.target(config));
}

// A flag's text as the JSON value the same setting takes in the file.
json FlagValue(const Setting& setting, ServerConfig& probe, const std::string& text) {
    // The probe only reveals which type the setting has; nothing is written through the pointer.
    const auto target = setting.target(probe);
    if (std::holds_alternative<std::string*>(target)) {
        return text;
    }
    double number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be consumed: 10s stops at the s and 0x10 at the x, so both fall back to
    // text. So does 1e999, which is beyond a double's range.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return text; // refused by Assign as not a number, naming the flag
    }
    if (std::holds_alternative<double*>(target)) {
        return number;
    }
    std::int64_t whole = 0;
    // Parsing again as an integer lets an error quote 70000 rather than 70000.0. Text such as 1e3
    // stops at the e here and goes on as the double 1000.0, which AssignInteger accepts as whole.
    const auto [wholeEnd, wholeEc] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (wholeEc == std::errc() && wholeEnd == text.data() + text.size()) {
        return whole;
    }
    return number;
}

void ApplyLeaderboards(ServerConfig& config, const json& boards) {
    if (!boards.is_array()) {
        throw ConfigError("configuration member \"leaderboards\" must be an array");
    }
    config.leaderboards.clear();
    for (const auto& board : boards) {
        const bool hasMode = board.is_object() && board.contains("mode");
        if (!board.is_object() || board.size() != (hasMode ? 3U : 2U) || !board.contains("shortCode") ||
            !board.contains("scoreEvent") || !board.at("shortCode").is_string() ||
            !board.at("scoreEvent").is_string() || (hasMode && !board.at("mode").is_string())) {
            throw ConfigError("each member of \"leaderboards\" needs exactly the strings \"shortCode\" and "
                              "\"scoreEvent\", and may name its \"mode\"");
        }
        config.leaderboards.push_back({board.at("shortCode").get<std::string>(),
                                       board.at("scoreEvent").get<std::string>(),
                                       hasMode ? board.at("mode").get<std::string>() : std::string()});
    }
}

void ApplyOrigins(ServerConfig& config, const json& origins) {
    if (!origins.is_array() ||
        !std::all_of(origins.begin(), origins.end(), [](const json& o) { return o.is_string(); })) {
        throw ConfigError("configuration member \"allowedOrigins\" must be an array of strings");
    }
    config.allowedOrigins = origins.get<std::vector<std::string>>();
}

// Walks one JSON object, with prefix as the dotted path down to it, empty at the root. In
// {"listen": {"port": 9000}} the name listen is a section, so the walk descends with prefix
// "listen" and finds "listen.port". Values are stored as they are met, so after an error the
// members handled before it remain changed. Only known sections are entered, so the table's names
// bound the recursion, however deep the input nests.
void ApplyObject(ServerConfig& config, const json& object, const std::string& prefix) {
    for (const auto& [name, value] : object.items()) {
        auto member = prefix;
        if (!member.empty()) {
            member += ".";
        }
        member += name;
        if (member == "leaderboards") {
            ApplyLeaderboards(config, value);
        } else if (member == "allowedOrigins") {
            ApplyOrigins(config, value);
        } else if (const auto* setting = FindMember(member)) {
            Assign(config, *setting, value, "configuration member " + Quoted(member));
        } else if (IsSection(member)) {
            if (!value.is_object()) {
                throw ConfigError("configuration member " + Quoted(member) + " must be an object");
            }
            ApplyObject(config, value, member);
        } else {
            // Unknown names are an error rather than ignored, so a misspelt limit cannot silently
            // leave the default in force.
            throw ConfigError("unknown configuration member " + Quoted(member) + " (see --help)");
        }
    }
}

// CODE=EVENT or CODE=EVENT=MODE.
LeaderboardConfig ParseLeaderboardFlag(const std::string& text) {
    const auto equals = text.find('=');
    const auto second = equals == std::string::npos ? std::string::npos : text.find('=', equals + 1);
    const auto eventEnd = second == std::string::npos ? text.size() : second;
    if (equals == std::string::npos || equals == 0 || equals + 1 == eventEnd ||
        (second != std::string::npos && second + 1 == text.size())) {
        throw ConfigError("--leaderboard needs SHORTCODE=SCOREEVENT or SHORTCODE=SCOREEVENT=MODE, not \"" +
                          text + "\"");
    }
    return {text.substr(0, equals), text.substr(equals + 1, eventEnd - equals - 1),
            second == std::string::npos ? std::string() : text.substr(second + 1)};
}

} // namespace

void ApplyConfigText(ServerConfig& config, const std::string& text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw ConfigError(JsonErrorText(text, e));
    }
    if (!root.is_object()) {
        throw ConfigError("the configuration must be a JSON object");
    }
    ApplyObject(config, root, "");
}

std::string UsageText() {
    std::ostringstream out;
    out << "usage: zeroin-server [options]    (each --option VALUE may also be written --option=VALUE)\n";
    const auto line = [&](const std::string& left, const std::string& help) {
        out << "  " << std::left << std::setw(34) << left << " " << help << "\n";
    };
    line("--config FILE", "JSON configuration, read before the other options");
    for (const auto& setting : Settings()) {
        if (*setting.flag != '\0') {
            line(std::string(setting.flag) + " " + setting.value, setting.help);
        }
    }
    line("--leaderboard CODE=EVENT[=MODE]",
         "a leaderboard, its score event and ranked mode; repeat; replaces the default three");
    line("--allow-origin ORIGIN", "let pages from this origin call the service (CORS); repeat");
    line("--trust-proxy", "take the client address from X-Forwarded-For (behind nginx)");
    line("--quiet", "no log line per request");
    line("--version", "the version, and nothing else");
    line("--help, -h", "this text");
    out << "Every option is also a member of the configuration file (dotted names are nested objects):\n";
    for (const auto& setting : Settings()) {
        line(setting.member, *setting.flag != '\0' ? setting.flag : setting.help);
    }
    line("leaderboards", "[{\"shortCode\": CODE, \"scoreEvent\": EVENT, \"mode\": MODE}, ...]");
    line("allowedOrigins", "[ORIGIN, ...]");
    out << R"(Operator commands (run beside the server, same --database):
  zeroin-server data-versions --database URL --player ID --key KEY
  zeroin-server restore-data --database URL --player ID --key KEY --version V
  zeroin-server backup --database sqlite:PATH --to FILE    consistent copy of a live SQLite database
  zeroin-server find-player --database URL --email ADDRESS
  zeroin-server delete-player --database URL --player ID
  zeroin-server unlock --database URL --email ADDRESS      lift a sign-in lockout
  zeroin-server verify-board --database URL [--min-tap-gap-ms MS] [--remove]
                                   replay every kept best play; list (and remove) those that fail
)";
    return out.str();
}

namespace {

bool TakesValue(const std::string& flag) {
    return flag == "--config" || flag == "--leaderboard" || flag == "--allow-origin" ||
           std::any_of(Settings().begin(), Settings().end(),
                       [&](const Setting& setting) { return *setting.flag != '\0' && flag == setting.flag; });
}

const Setting* SettingOfFlag(const std::string& flag) {
    const Setting* setting = nullptr;
    for (const auto& candidate : Settings()) {
        if (flag == candidate.flag) {
            setting = &candidate;
        }
    }
    return setting;
}

void ApplyConfigFile(ServerConfig& config, const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        throw ConfigError("cannot read the configuration file " + file);
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        ApplyConfigText(config, text.str());
    } catch (const ConfigError& e) {
        throw ConfigError(file + ": " + e.what());
    }
}

// The configuration files come first, wherever they stand, so that the flags override them; nothing
// when help is asked for.
std::optional<ServerConfig> ConfigFromFiles(const std::vector<std::string>& args) {
    ServerConfig config;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            return std::nullopt;
        }
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) {
                throw ConfigError("--config needs a file");
            }
            ApplyConfigFile(config, args[i + 1]);
        }
    }
    return config;
}

void ApplyFlags(ServerConfig& config, const std::vector<std::string>& args) {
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
        const Setting* setting = SettingOfFlag(flag);
        if (!setting && flag != "--config" && flag != "--leaderboard" && flag != "--allow-origin") {
            throw ConfigError("unknown option " + flag + " (see --help)");
        }
        if (i + 1 >= args.size()) {
            throw ConfigError(flag + " needs a value (see --help)");
        }
        const std::string& value = args[++i];
        if (setting) {
            Assign(config, *setting, FlagValue(*setting, config, value), flag);
        } else if (flag == "--leaderboard") {
            if (!leaderboardsGiven) {
                config.leaderboards.clear();
                leaderboardsGiven = true;
            }
            config.leaderboards.push_back(ParseLeaderboardFlag(value));
        } else if (flag == "--allow-origin") {
            config.allowedOrigins.push_back(value);
        }
    }
}

} // namespace

std::optional<ServerConfig> ParseCommandLine(const std::vector<std::string>& given) {
    const auto args = SplitInlineValues(given, TakesValue);
    auto config = ConfigFromFiles(args);
    if (config) {
        ApplyFlags(*config, args);
        Validate(*config);
    }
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
        if (board.shortCode.find('/') != std::string::npos) {
            // The stores keep a board's periods under "CODE/week/..." and "CODE/day/...".
            throw ConfigError("the leaderboard short code " + board.shortCode + " holds a \"/\"");
        }
        if (!codes.insert(board.shortCode).second) {
            throw ConfigError("the leaderboard " + board.shortCode + " is configured twice");
        }
        if (!events.insert(board.scoreEvent).second) {
            throw ConfigError("the event " + board.scoreEvent + " is configured twice");
        }
        if (!board.mode.empty() && !rules::FindRankedMode(board.mode)) {
            throw ConfigError("the leaderboard " + board.shortCode + " names the mode \"" + board.mode +
                              "\", which no ranked mode has");
        }
    }
    if (config.unverifiedScores != "refuse" && config.unverifiedScores != "accept") {
        throw ConfigError("unverifiedScores (--unverified-scores) needs refuse or accept, not \"" +
                          config.unverifiedScores + "\"");
    }
    boost::system::error_code invalid;
    boost::asio::ip::make_address(config.listenAddress, invalid);
    if (invalid) {
        throw ConfigError("listen.address (--listen) needs an IP address, not \"" + config.listenAddress +
                          "\"");
    }
    if (config.tlsCertificate.empty() != config.tlsPrivateKey.empty()) {
        throw ConfigError("TLS needs both a certificate (tls.certificate, --tls-cert) and a private key "
                          "(tls.privateKey, --tls-key)");
    }
    const auto& url = config.database;
    if (!url.starts_with("sqlite:") && !url.starts_with("postgresql://") && !url.starts_with("postgres://")) {
        throw ConfigError("database (--database) needs sqlite:PATH or postgresql://..., not \"" + url + "\"");
    }
    if (!config.redisAddress.empty()) {
        try {
            ParseRedisAddress(config.redisAddress);
        } catch (const std::invalid_argument& e) {
            throw ConfigError(std::string("redis.address (--redis): ") + e.what());
        }
    }
    // The table's ranges keep every number in bounds; these depend on two settings.
    if (config.readTimeoutSeconds > config.idleTimeoutSeconds) {
        throw ConfigError("readTimeoutSeconds must not be longer than idleTimeoutSeconds");
    }
}

} // namespace zeroin::server
