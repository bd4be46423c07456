#include "server/Config.hpp"
#include "server/GameService.hpp"
#include "server/GatedStorage.hpp"
#include "server/HttpServer.hpp"
#include "server/OperatorCommands.hpp"
#include "server/Storage.hpp"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace zeroin::server;

int main(int argc, char** argv) {
    // The database and its companion files hold password hashes and addresses: owner-only, whatever the
    // umask the server was started under.
    umask(S_IRWXG | S_IRWXO);
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (!args.empty() && IsOperatorCommand(args[0])) {
            return RunOperatorCommand(args);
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
        auto database = OpenStorage(config->database);
        database->Migrate();
        WriteGate gate;
        GatedStorage storage(*database, gate);
        GameService service(*config, storage, log, metrics);
        HttpServer server(*config, service, metrics, log, gate);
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
