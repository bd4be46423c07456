#include "server/Config.hpp"
#include "server/GameService.hpp"
#include "server/HttpServer.hpp"
#include "server/Storage.hpp"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

namespace {

using namespace zeroin::server;

// Operator commands work on the database directly, beside a running server.
int RunOperatorCommand(const std::string& command, const std::vector<std::string>& args) {
    std::string database = "sqlite:zeroin.db";
    std::string key;
    std::int64_t player = 0;
    std::int64_t version = 0;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--database") {
            database = args[i + 1];
        } else if (args[i] == "--player") {
            player = std::stoll(args[i + 1]);
        } else if (args[i] == "--key") {
            key = args[i + 1];
        } else if (args[i] == "--version") {
            version = std::stoll(args[i + 1]);
        } else {
            throw ConfigError("unknown option " + args[i] + " for " + command);
        }
    }
    if (args.size() % 2 != 0 || key.empty() || player <= 0) {
        throw ConfigError(command + " needs --player ID and --key KEY");
    }
    auto storage = OpenStorage(database);
    storage->Migrate();
    const auto versions = storage->DataVersions(player, key);
    if (command == "data-versions") {
        for (const auto& v : versions) {
            std::cout << nlohmann::json{{"version", v.version},
                                        {"savedAt", v.savedAt},
                                        {"data", nlohmann::json::parse(v.data)}}
                      << "\n";
        }
        return 0;
    }
    for (const auto& v : versions) {
        if (v.version == version) {
            // Restoring saves the old text again as the newest version, so the restore itself can be undone.
            storage->SaveData(player, key, v.data, v.savedAt, static_cast<int>(versions.size()) + 1);
            std::cout << "restored version " << version << " of " << key << " for player " << player << "\n";
            return 0;
        }
    }
    std::cerr << "zeroin-server: no version " << version << " of " << key << " for player " << player << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (!args.empty() && (args[0] == "data-versions" || args[0] == "restore-data")) {
            return RunOperatorCommand(args[0], {args.begin() + 1, args.end()});
        }
        if (!args.empty() && args[0] == "--version") {
            std::cout << "zeroin-server " << ZEROIN_VERSION << "\n";
            return 0;
        }
        const auto config = ParseCommandLine(args);
        if (!config) {
            std::cout << UsageText();
            return 0;
        }
        Log log(config->logRequests);
        Metrics metrics;
        auto storage = OpenStorage(config->database);
        storage->Migrate();
        GameService service(*config, *storage, log, metrics);
        HttpServer server(*config, service, metrics, log);
        server.Run();
        log.Info("stopped");
        return 0;
    } catch (const ConfigError& e) {
        std::cerr << "zeroin-server: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "zeroin-server: " << e.what() << "\n";
        return 1;
    }
}
