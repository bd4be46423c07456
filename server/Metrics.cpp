#include "server/Metrics.hpp"

#include "server/MetricNumber.hpp"
#include "server/ProcessMetrics.hpp"

#include <sstream>

namespace zeroin::server {

void Metrics::Record(const std::string& route, int status, double seconds) {
    std::lock_guard lock(mutex);
    // The first request of a route creates its entry with all counters at zero.
    RouteStats& stats = routes[route];
    ++stats.byStatus[status];
    ++stats.count;
    stats.sum += seconds;
    // Buckets are cumulative, as the format requires: 0.03 s adds to the six from 0.05 up to 2.5.
    // A request of 3 s adds to none and shows only in the total count.
    for (std::size_t i = 0; i < Buckets.size(); ++i) {
        if (seconds <= Buckets[i]) {
            ++stats.buckets[i];
        }
    }
}

std::string Metrics::Render() const {
    std::ostringstream out;
    std::lock_guard lock(mutex);
    out << "# HELP zeroin_requests_total Requests answered, by route and status.\n"
           "# TYPE zeroin_requests_total counter\n";
    for (const auto& [route, stats] : routes) {
        for (const auto& [status, count] : stats.byStatus) {
            out << "zeroin_requests_total{route=\"" << route << "\",status=\"" << status << "\"} " << count
                << "\n";
        }
    }
    out << "# HELP zeroin_request_errors_total Requests answered with a 4xx or 5xx status, by route.\n"
           "# TYPE zeroin_request_errors_total counter\n";
    for (const auto& [route, stats] : routes) {
        std::uint64_t errors = 0;
        for (const auto& [status, count] : stats.byStatus) {
            if (status >= 400) {
                errors += count;
            }
        }
        out << "zeroin_request_errors_total{route=\"" << route << "\"} " << errors << "\n";
    }
    out << "# HELP zeroin_request_duration_seconds Time from a complete request to its reply.\n"
           "# TYPE zeroin_request_duration_seconds histogram\n";
    for (const auto& [route, stats] : routes) {
        for (std::size_t i = 0; i < Buckets.size(); ++i) {
            out << "zeroin_request_duration_seconds_bucket{route=\"" << route << "\",le=\"" << Buckets[i]
                << "\"} " << stats.buckets[i] << "\n";
        }
        out << "zeroin_request_duration_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << stats.count
            << "\n";
        out << "zeroin_request_duration_seconds_sum{route=\"" << route << "\"} " << MetricNumber(stats.sum)
            << "\n";
        out << "zeroin_request_duration_seconds_count{route=\"" << route << "\"} " << stats.count << "\n";
    }
    out << "# HELP zeroin_open_connections Client connections open now.\n"
           "# TYPE zeroin_open_connections gauge\n"
           "zeroin_open_connections "
        << openConnections.load() << "\n";
    out << "# HELP zeroin_connections_refused_total Connections closed at once by the connection caps.\n"
           "# TYPE zeroin_connections_refused_total counter\n"
           "zeroin_connections_refused_total "
        << refusedConnections.load() << "\n";
    out << RenderProcessMetrics();
    return out.str();
}

} // namespace zeroin::server
