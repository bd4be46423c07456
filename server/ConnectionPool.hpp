#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zeroin::server {

// Database connections handed out one per call and returned afterwards; opened on demand, so the pool
// grows to the number of threads that use it at once.
template <typename Connection> class ConnectionPool {
public:
    explicit ConnectionPool(std::function<std::unique_ptr<Connection>()> open) : open(std::move(open)) {}

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool(pool), connection(std::move(connection)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (connection) {
                pool.Return(std::move(connection));
            }
        }
        Connection& operator*() { return *connection; }
        Connection* operator->() { return connection.get(); }
        // A connection left in a bad state is closed instead of reused.
        void Discard() { connection.reset(); }

    private:
        ConnectionPool& pool;
        std::unique_ptr<Connection> connection;
    };

    Lease Acquire() {
        {
            std::lock_guard lock(mutex);
            if (!idle.empty()) {
                auto connection = std::move(idle.back());
                idle.pop_back();
                return Lease(*this, std::move(connection));
            }
        }
        return Lease(*this, open());
    }

private:
    void Return(std::unique_ptr<Connection> connection) {
        std::lock_guard lock(mutex);
        idle.push_back(std::move(connection));
    }

    std::function<std::unique_ptr<Connection>()> open;
    std::mutex mutex;
    std::vector<std::unique_ptr<Connection>> idle;
};

} // namespace zeroin::server
