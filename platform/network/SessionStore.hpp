#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zeroin::platform {

// The signed-in player's session token of the game-backend service.
struct ServiceSession {
    std::string authToken;
    // Unix seconds; 0 when the service gave no end.
    std::int64_t expiresAt = 0;
    std::string playerId;
};

// Keeps the session in one file, readable and writable by the owner only, so that a later run restores
// the signed-in player. The file is replaced whole, so a crash leaves the old session or the new one.
class SessionStore {
public:
    explicit SessionStore(std::filesystem::path file) : file(std::move(file)) {}

    // Nothing when there is no file, it cannot be read, it is not a session, or the session has ended.
    std::optional<ServiceSession> Load(std::int64_t nowUnixSeconds) const;
    // Returns false when the file could not be written; the session then lasts for this run only.
    bool Save(const ServiceSession& session) const;
    void Clear() const;

    const std::filesystem::path& File() const { return file; }

private:
    std::filesystem::path file;
};

} // namespace zeroin::platform
