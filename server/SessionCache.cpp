/*
 * Keeps session token hashes and their players in memory behind a reader-writer lock: lookups
 * share it, changes hold it alone. Two maps change together under that lock, one by token and one
 * by player, so a whole player can be forgotten without a scan.
 */
#include "server/SessionCache.hpp"

#include <mutex>

namespace zeroin::server {

std::uint64_t SessionCache::Generation() const {
    const std::shared_lock lock(mutex);
    return generation;
}

std::optional<std::int64_t> SessionCache::Find(const std::string& tokenHash, std::int64_t now) const {
    const std::shared_lock lock(mutex);
    const auto found = entries.find(tokenHash);
    // An entry that expires exactly now is already a miss. It stays in the map, since a shared
    // lock allows no erase.
    if (found == entries.end() || found->second.expiresAt <= now) {
        return std::nullopt;
    }
    return found->second.playerId;
}

void SessionCache::Put(const std::string& tokenHash, std::int64_t playerId, std::int64_t expiresAt,
                       std::uint64_t seenGeneration) {
    const std::unique_lock lock(mutex);
    if (seenGeneration != generation || capacity == 0) {
        return;
    }
    if (entries.size() >= capacity) {
        // Full: start over rather than track recency on every hit; the next requests refill it.
        entries.clear();
        tokensOf.clear();
    }
    if (entries.insert_or_assign(tokenHash, Entry{playerId, expiresAt}).second) {
        tokensOf[playerId].push_back(tokenHash);
    }
}

void SessionCache::Forget(const std::string& tokenHash) {
    const std::unique_lock lock(mutex);
    // Raised even when the token is not cached: another thread may have just read its row from the
    // database and be about to Put() it.
    ++generation;
    const auto found = entries.find(tokenHash);
    if (found == entries.end()) {
        return;
    }
    const auto player = tokensOf.find(found->second.playerId);
    if (player != tokensOf.end()) {
        std::erase(player->second, tokenHash);
        if (player->second.empty()) {
            tokensOf.erase(player);
        }
    }
    entries.erase(found);
}

void SessionCache::ForgetPlayer(std::int64_t playerId) {
    const std::unique_lock lock(mutex);
    ++generation;
    const auto player = tokensOf.find(playerId);
    if (player == tokensOf.end()) {
        return;
    }
    for (const auto& token : player->second) {
        entries.erase(token);
    }
    tokensOf.erase(player);
}

std::size_t SessionCache::Size() const {
    const std::shared_lock lock(mutex);
    return entries.size();
}

} // namespace zeroin::server
