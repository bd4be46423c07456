/*
 * Builds each log line in full before taking the mutex, then writes and flushes it under the lock
 * so lines from different threads do not mix.
 */
#include "server/Log.hpp"

#include <chrono>
#include <cstdio>

namespace zeroin::server {

void Log::Write(const std::string& level, const std::string& event, nlohmann::json fields) {
    // Errors are written even when logging is off.
    if (!enabled && level != "error") {
        return;
    }
    const auto now = std::chrono::system_clock::now();
    fields["ts"] = std::chrono::duration<double>(now.time_since_epoch()).count();
    fields["level"] = level;
    fields["event"] = event;
    const std::string line = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace zeroin::server
