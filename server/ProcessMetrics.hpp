#pragma once

#include <string>

namespace zeroin::server {

// The process's own gauges under the names Prometheus clients use for them (process_cpu_seconds_total,
// process_resident_memory_bytes, process_open_fds, process_max_fds, process_start_time_seconds), read
// from /proc at each scrape; a figure that cannot be read is left out rather than shown as 0.
std::string RenderProcessMetrics();

} // namespace zeroin::server
