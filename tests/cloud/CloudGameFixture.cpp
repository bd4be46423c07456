/*
 * Keeps one game session running against the server and records how an account flow goes. Launch
 * replaces the session and clears the record, SignIn restarts the status list, and StepUntil
 * extends it, so both of these need an earlier Launch.
 */
#include "CloudGameFixture.hpp"

#include <thread>

namespace zeroin::testing {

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
    // Tested before the first step: a condition that already holds costs no frame and records no
    // status.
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

} // namespace zeroin::testing
