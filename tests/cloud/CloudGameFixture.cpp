#include "CloudGameFixture.hpp"

#include <thread>

namespace zeroin::testing {

using nlohmann::json;

CloudGame::CloudGame() {
    StartServer();
}

void CloudGame::StopServer() {
    client.reset();
    server.reset();
}

void CloudGame::StartServer() {
    std::vector<std::string> args;
    if (port != 0) {
        args = {"--port", std::to_string(port)};
    }
    server = std::make_unique<harness::ServerProcess>(database.Url(), args);
    port = server->Port();
    client = std::make_unique<harness::Client>(port);
}

GameSession& CloudGame::Launch(const TempFolder& folder) {
    session.reset();
    session.emplace(folder.Path(), std::string(), Address());
    session->Launch();
    statuses.clear();
    successes = 0;
    failures = 0;
    return *session;
}

bool CloudGame::StepUntil(const std::function<bool()>& condition, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        session->Step();
        const std::string status = session->backend->StatusInfo();
        if (statuses.empty() || statuses.back() != status) {
            statuses.push_back(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void CloudGame::SignIn(const std::string& email, const std::string& password,
                       const std::string& displayName) {
    session->backend->RegisterOrAuthenticate(
        email, password, displayName, [this] { ++successes; }, [this] { ++failures; });
    statuses = {session->backend->StatusInfo()};
}

json CloudGame::CloudCopy(const std::string& email) {
    const auto signIn = harness::SignIn(*client, email, Password);
    if (signIn.status != 200) {
        throw std::runtime_error("cannot sign in as " + email + ": " + signIn.body);
    }
    const auto token = signIn.json["authToken"].get<std::string>();
    const auto load = harness::Event(*client, token, "LOADJSONDATA_PLAYER", {{"KEY", "GameData"}});
    const json& script = load.json["scriptData"];
    return script.contains("GameData") ? script["GameData"]["GameData"] : json();
}

void CloudGame::AddRival(const std::string& email, const std::string& name, const std::string& scoreEvent,
                         std::int64_t score) {
    const auto account = harness::MustRegister(*client, email, Password, name);
    const auto reply = harness::Event(*client, account.token, scoreEvent, {{"SCORE", score}});
    if (reply.status != 200) {
        throw std::runtime_error("cannot submit the score of " + email + ": " + reply.body);
    }
}

} // namespace zeroin::testing
