#include "LiveServer.hpp"

#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace zeroin::testing {

using nlohmann::json;

void LiveServer::StopServer() {
    client.reset();
    server.reset();
}

void LiveServer::StartServer() {
    // Sessions are read from the database on every request, so that a hidden table (HideTable) fails
    // every signed-in request; leaderboards are read from memory whatever the database does.
    std::vector<std::string> args = {"--session-cache-entries", "0"};
    if (port != 0) {
        args.insert(args.end(), {"--port", std::to_string(port)});
    }
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    server = std::make_unique<harness::ServerProcess>(database.Url(), args);
    port = server->Port();
    client = std::make_unique<harness::Client>(port);
}

json LiveServer::CloudCopy(const std::string& email) {
    const auto signIn = harness::SignIn(*client, email, Password);
    if (signIn.status != 200) {
        throw std::runtime_error("cannot sign in as " + email + ": " + signIn.body);
    }
    const auto token = signIn.json["authToken"].get<std::string>();
    const auto load = harness::Event(*client, token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}});
    const json& script = load.json["scriptData"];
    return script.contains("GameData") ? script["GameData"]["GameData"] : json();
}

void LiveServer::AddRival(const std::string& email, const std::string& name, const std::string& scoreEvent,
                          std::int64_t score) {
    const auto account = harness::MustRegister(*client, email, Password, name);
    const auto reply = harness::Event(*client, account.token, scoreEvent, {{"SCORE", score}});
    if (reply.status != 200) {
        throw std::runtime_error("cannot submit the score of " + email + ": " + reply.body);
    }
}

void LiveServer::HideTable(const std::string& table, bool hidden) {
    const std::string file = database.Url().substr(std::string("sqlite:").size());
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file);
    }
    sqlite3_busy_timeout(db, 10000);
    const std::string away = table + "_away";
    const std::string sql = hidden ? "ALTER TABLE " + table + " RENAME TO " + away
                                   : "ALTER TABLE " + away + " RENAME TO " + table;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    // The message belongs to the connection, so it is copied before the close.
    const std::string message = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (result != SQLITE_OK) {
        throw std::runtime_error(sql + ": " + message);
    }
}

} // namespace zeroin::testing
