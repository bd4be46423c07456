#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace zeroin::server {

// Request counts, error counts and a latency histogram per route, in the Prometheus text format.
class Metrics {
public:
    void Record(const std::string& route, int status, double seconds);
    void ConnectionOpened() { ++openConnections; }
    void ConnectionClosed() { --openConnections; }
    // A connection closed at once because its client or the server had reached the connection cap.
    void ConnectionRefused() { ++refusedConnections; }
    std::string Render() const;

    static constexpr std::array<double, 12> Buckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                       0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

private:
    struct RouteStats {
        std::map<int, std::uint64_t> byStatus;
        std::array<std::uint64_t, Buckets.size()> buckets{};
        std::uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex mutex;
    std::map<std::string, RouteStats> routes;
    std::atomic<std::int64_t> openConnections{0};
    std::atomic<std::uint64_t> refusedConnections{0};
};

} // namespace zeroin::server
