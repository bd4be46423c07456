#include "server/ProcessMetrics.hpp"

#include "server/MetricNumber.hpp"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace zeroin::server {

namespace {

// The fields of /proc/self/stat after the command name, which may itself hold spaces and parentheses.
std::vector<std::string> StatFields() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) {
        return fields;
    }
    std::istringstream rest(text.substr(close + 1));
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

std::optional<double> BootTimeSeconds() {
    std::ifstream in("/proc/stat");
    for (std::string key; in >> key;) {
        if (key == "btime") {
            double seconds = 0;
            if (in >> seconds) {
                return seconds;
            }
            return std::nullopt;
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

void Gauge(std::ostringstream& out, const char* name, const char* type, const char* help, double value) {
    out << "# HELP " << name << " " << help << "\n# TYPE " << name << " " << type << "\n"
        << name << " " << MetricNumber(value) << "\n";
}

} // namespace

std::string RenderProcessMetrics() {
    std::ostringstream out;
    const auto ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const auto fields = StatFields();
    // Counted from the state, the third field of the file and the first after the name: utime is the
    // 14th field, stime the 15th, starttime the 22nd and rss (in pages) the 24th.
    constexpr std::size_t UserTime = 11;
    constexpr std::size_t SystemTime = 12;
    constexpr std::size_t StartTime = 19;
    constexpr std::size_t ResidentPages = 21;
    if (fields.size() > ResidentPages && ticks > 0) {
        Gauge(out, "process_cpu_seconds_total", "counter", "User and system CPU time spent in seconds.",
              (std::stod(fields[UserTime]) + std::stod(fields[SystemTime])) / ticks);
        Gauge(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.",
              std::stod(fields[ResidentPages]) * static_cast<double>(sysconf(_SC_PAGESIZE)));
        if (const auto boot = BootTimeSeconds()) {
            Gauge(out, "process_start_time_seconds", "gauge",
                  "Start time of the process since unix epoch in seconds.",
                  *boot + std::stod(fields[StartTime]) / ticks);
        }
    }
    std::error_code ec;
    std::size_t open = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        ++open;
    }
    if (!ec) {
        // Less the descriptor the listing itself holds open.
        Gauge(out, "process_open_fds", "gauge", "Number of open file descriptors.",
              static_cast<double>(open > 0 ? open - 1 : 0));
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        Gauge(out, "process_max_fds", "gauge", "Maximum number of open file descriptors.",
              static_cast<double>(limit.rlim_cur));
    }
    return out.str();
}

} // namespace zeroin::server
