#include "server/OperatorCommands.hpp"

#include "server/Clock.hpp"
#include "server/Config.hpp"
#include "server/GameService.hpp"
#include "server/SqliteStorage.hpp"
#include "server/Storage.hpp"
#include "server/VerifyBoard.hpp"

#include <charconv>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

namespace zeroin::server {

namespace {

struct CommandShape {
    const char* name;
    std::vector<std::string> options;       // each takes a value
    std::vector<std::string> optional = {}; // options that may be left out
    std::vector<std::string> flags = {};    // options without a value
};

const std::vector<CommandShape>& Commands() {
    static const std::vector<CommandShape> commands = {
        {"data-versions", {"--database", "--player", "--key"}},
        {"restore-data", {"--database", "--player", "--key", "--version"}},
        {"backup", {"--database", "--to"}},
        {"find-player", {"--database", "--email"}},
        {"delete-player", {"--database", "--player"}},
        {"unlock", {"--database", "--email"}},
        {"verify-board", {"--database", "--min-tap-gap-ms"}, {"--min-tap-gap-ms"}, {"--remove"}},
    };
    return commands;
}

std::int64_t Id(const std::string& option, const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12x" fails although 12 was read. Zero, negative and
    // overflowing numbers fail as well.
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0) {
        throw ConfigError(option + " needs a positive whole number, not \"" + text + "\"");
    }
    return value;
}

// Every option of the command, each given once.
std::map<std::string, std::string> Options(const CommandShape& shape, const std::vector<std::string>& line) {
    const auto args = SplitInlineValues(line, [&](const std::string& option) {
        return std::find(shape.options.begin(), shape.options.end(), option) != shape.options.end();
    });
    std::map<std::string, std::string> given;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (std::find(shape.flags.begin(), shape.flags.end(), args[i]) != shape.flags.end()) {
            given[args[i]] = "";
            --i;
            continue;
        }
        const auto known =
            std::find(shape.options.begin(), shape.options.end(), args[i]) != shape.options.end();
        if (!known || i + 1 >= args.size()) {
            throw ConfigError("unknown option or missing value \"" + args[i] + "\" for " + shape.name);
        }
        given[args[i]] = args[i + 1];
    }
    for (const auto& option : shape.options) {
        const bool optional =
            std::find(shape.optional.begin(), shape.optional.end(), option) != shape.optional.end();
        if (option != "--database" && !optional && !given.contains(option)) {
            throw ConfigError(std::string(shape.name) + " needs " + option);
        }
    }
    given.try_emplace("--database", "sqlite:zeroin.db");
    return given;
}

int DataVersions(Storage& storage, std::int64_t player, const std::string& key) {
    for (const auto& v : storage.DataVersions(player, key)) {
        // The stored text is parsed so that it prints as nested JSON, not as a quoted string. Text
        // that is not JSON throws here.
        std::cout << nlohmann::json{{"version", v.version},
                                    {"savedAt", v.savedAt},
                                    {"data", nlohmann::json::parse(v.data)}}
                  << "\n";
    }
    return 0;
}

int RestoreData(Storage& storage, std::int64_t player, const std::string& key, std::int64_t version) {
    // The number of versions read also sets how many the save keeps: with 5 stored it asks for 6,
    // so adding the restored copy pushes none of them out.
    const auto versions = storage.DataVersions(player, key);
    for (const auto& v : versions) {
        if (v.version == version) {
            // Restoring saves the old text again as the newest version, so the restore itself can be undone.
            storage.SaveData(player, key, v.data, v.savedAt, static_cast<int>(versions.size()) + 1);
            std::cout << "restored version " << version << " of " << key << " for player " << player << "\n";
            return 0;
        }
    }
    std::cerr << "zeroin-server: no version " << version << " of " << key << " for player " << player << "\n";
    return 1;
}

// Only SQLite can be copied live from here; PostgreSQL has its own tool for that.
int Backup(const std::string& database, const std::string& to) {
    if (!database.starts_with("sqlite:")) {
        throw ConfigError("backup copies a SQLite database; back up PostgreSQL with pg_dump");
    }
    auto path = database.substr(7);
    if (path.starts_with("//")) {
        path = path.substr(2);
    }
    BackupSqliteDatabase(path, to);
    std::cout << "backed up " << path << " to " << to << "\n";
    return 0;
}

int DeletePlayer(Storage& storage, std::int64_t player) {
    if (storage.Profiles({player}).empty()) {
        std::cerr << "zeroin-server: no player " << player << "\n";
        return 1;
    }
    storage.DeleteAccount(player, NowMicros());
    std::cout << "deleted player " << player << " with everything stored for it\n";
    return 0;
}

int Unlock(Storage& storage, const std::string& address) {
    storage.LiftLockout(GameService::LockoutSubjectOf(address));
    std::cout << "lifted the sign-in lockout of " << address << "\n";
    return 0;
}

int FindPlayer(Storage& storage, const std::string& address) {
    const auto account = storage.FindAccountByEmail(address);
    if (!account) {
        std::cerr << "zeroin-server: no player with the address " << address << "\n";
        return 1;
    }
    std::cout << nlohmann::json{{"playerId", std::to_string(account->id)},
                                {"email", account->email},
                                {"displayName", account->displayName}}
              << "\n";
    return 0;
}

} // namespace

bool IsOperatorCommand(const std::string& name) {
    return std::any_of(Commands().begin(), Commands().end(),
                       [&](const CommandShape& shape) { return name == shape.name; });
}

int RunOperatorCommand(const std::vector<std::string>& args) {
    const auto shape = std::find_if(Commands().begin(), Commands().end(), [&](const CommandShape& candidate) {
        return args.at(0) == candidate.name;
    });
    if (shape == Commands().end()) {
        throw ConfigError("unknown command " + args.at(0));
    }
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        std::cout << UsageText();
        return 0;
    }
    const auto options = Options(*shape, args);
    const auto& database = options.at("--database");
    const std::string command = shape->name;
    if (command == "backup") {
        return Backup(database, options.at("--to"));
    }
    auto storage = OpenStorage(database);
    storage->Migrate();
    if (command == "data-versions") {
        return DataVersions(*storage, Id("--player", options.at("--player")), options.at("--key"));
    }
    if (command == "restore-data") {
        return RestoreData(*storage, Id("--player", options.at("--player")), options.at("--key"),
                           Id("--version", options.at("--version")));
    }
    if (command == "delete-player") {
        return DeletePlayer(*storage, Id("--player", options.at("--player")));
    }
    if (command == "verify-board") {
        rules::ReplayLimits limits;
        if (options.contains("--min-tap-gap-ms")) {
            limits.minTapGapMs = Id("--min-tap-gap-ms", options.at("--min-tap-gap-ms"));
        }
        return VerifyBoard(*storage, limits, options.contains("--remove"));
    }
    const auto address = GameService::StoredAddress(options.at("--email"));
    if (command == "unlock") {
        return Unlock(*storage, address);
    }
    return FindPlayer(*storage, address);
}

} // namespace zeroin::server
