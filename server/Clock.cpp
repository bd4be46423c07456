#include "server/Clock.hpp"

#include <cstdlib>
#include <fstream>

namespace zeroin::server {

namespace {

std::int64_t SystemMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t OffsetMicros(const std::string& path) {
    // An unreadable or half-written file moves nothing: the clock stays where the system has it.
    std::ifstream in(path);
    long long seconds = 0;
    if (!(in >> seconds)) {
        return 0;
    }
    return static_cast<std::int64_t>(seconds) * 1000000;
}

} // namespace

const std::optional<std::string>& TestClockFile() {
    static const std::optional<std::string> path = []() -> std::optional<std::string> {
        const char* value = std::getenv("ZEROIN_TEST_CLOCK_FILE");
        if (value == nullptr || *value == '\0') {
            return std::nullopt;
        }
        return std::string(value);
    }();
    return path;
}

std::int64_t NowMicros() {
    const auto& file = TestClockFile();
    return file ? SystemMicros() + OffsetMicros(*file) : SystemMicros();
}

} // namespace zeroin::server
