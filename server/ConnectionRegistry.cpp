/*
 * Admits connections under a total and a per-client cap and can ask the open ones to finish. Admit
 * counts a connection and returns a Ticket, whose destructor undoes the count through Leave.
 * Tickets refer to the registry, so it must outlive them.
 */
#include "server/ConnectionRegistry.hpp"

namespace zeroin::server {

ConnectionRegistry::ConnectionRegistry(std::size_t maxTotal, std::size_t maxPerClient)
    : maxTotal(maxTotal), maxPerClient(maxPerClient) {}

ConnectionRegistry::Ticket::Ticket(ConnectionRegistry& registry, std::uint64_t id, std::string client)
    : registry(registry), id(id), client(std::move(client)) {}

ConnectionRegistry::Ticket::~Ticket() {
    registry.Leave(id, client);
}

void ConnectionRegistry::Ticket::Attach(std::weak_ptr<Drainable> connection) {
    const std::lock_guard lock(registry.mutex);
    registry.open[id] = std::move(connection);
}

std::unique_ptr<ConnectionRegistry::Ticket> ConnectionRegistry::Admit(const std::string& client) {
    const std::lock_guard lock(mutex);
    auto& count = perClient[client];
    if (open.size() >= maxTotal || count >= maxPerClient) {
        // The lookup above inserted a zero count for a new client; without this, refused addresses
        // would pile up in the map.
        if (count == 0) {
            perClient.erase(client);
        }
        return nullptr;
    }
    ++count;
    const auto id = nextId++;
    // Holds the place at once; DrainAll skips the entry until Attach fills it.
    open.emplace(id, std::weak_ptr<Drainable>());
    return std::make_unique<Ticket>(*this, id, client);
}

void ConnectionRegistry::Leave(std::uint64_t id, const std::string& client) {
    const std::lock_guard lock(mutex);
    open.erase(id);
    auto found = perClient.find(client);
    if (found != perClient.end() && --found->second == 0) {
        perClient.erase(found);
    }
}

std::size_t ConnectionRegistry::Count() const {
    const std::lock_guard lock(mutex);
    return open.size();
}

void ConnectionRegistry::DrainAll() {
    // Declared outside the locked block: releasing a last reference may destroy a Ticket, and
    // Leave takes the same mutex.
    std::vector<std::shared_ptr<Drainable>> live;
    {
        const std::lock_guard lock(mutex);
        live.reserve(open.size());
        for (const auto& [id, weak] : open) {
            if (auto connection = weak.lock()) {
                live.push_back(std::move(connection));
            }
        }
    }
    // Outside the lock: a connection may finish, and leave, while it is asked.
    for (const auto& connection : live) {
        connection->Drain();
    }
}

} // namespace zeroin::server
