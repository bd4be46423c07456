#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zeroin::server {

// A connection that can be asked to finish: an idle one closes at once, a busy one after its reply.
class Drainable {
public:
    virtual ~Drainable() = default;
    virtual void Drain() = 0;
};

// The open connections, counted in total and per client address so that one client cannot hold every
// descriptor, and reachable when the server drains. Thread-safe.
class ConnectionRegistry {
public:
    ConnectionRegistry(std::size_t maxTotal, std::size_t maxPerClient);

    // Holds a connection's place until destroyed.
    class Ticket {
    public:
        Ticket(ConnectionRegistry& registry, std::uint64_t id, std::string client);
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket();
        void Attach(std::weak_ptr<Drainable> connection);

    private:
        ConnectionRegistry& registry;
        std::uint64_t id;
        std::string client;
    };

    // Nothing when the total or this client's cap is reached.
    std::unique_ptr<Ticket> Admit(const std::string& client);
    std::size_t Count() const;
    // Asks every open connection to finish.
    void DrainAll();

private:
    void Leave(std::uint64_t id, const std::string& client);

    std::size_t maxTotal;
    std::size_t maxPerClient;
    mutable std::mutex mutex;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::weak_ptr<Drainable>> open;
    std::map<std::string, std::size_t> perClient;
};

} // namespace zeroin::server
