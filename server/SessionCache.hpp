#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zeroin::server {

// The sessions this process has seen, so that a signed-in request needs no database read. An entry
// holds until its expiry; a sign-out or deletion here forgets it at once, and the service forgets the
// revocations other processes record within its poll interval. Thread-safe.
class SessionCache {
public:
    explicit SessionCache(std::size_t capacity) : capacity(capacity) {}

    // Counts revocations: a lookup that missed reads it before asking the database, and Put() then
    // refuses the answer when a revocation came in between, so a stale answer cannot revive a session.
    std::uint64_t Generation() const;

    std::optional<std::int64_t> Find(const std::string& tokenHash, std::int64_t now) const;
    void Put(const std::string& tokenHash, std::int64_t playerId, std::int64_t expiresAt,
             std::uint64_t generation);
    void Forget(const std::string& tokenHash);
    void ForgetPlayer(std::int64_t playerId);
    std::size_t Size() const;

private:
    struct Entry {
        std::int64_t playerId = 0;
        std::int64_t expiresAt = 0;
    };

    const std::size_t capacity;
    mutable std::shared_mutex mutex;
    std::uint64_t generation = 0;
    std::unordered_map<std::string, Entry> entries;
    std::unordered_map<std::int64_t, std::vector<std::string>> tokensOf;
};

} // namespace zeroin::server
