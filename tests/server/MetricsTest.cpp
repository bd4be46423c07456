#include "server/Metrics.hpp"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zeroin::server {
namespace {

// The sample of a series named exactly so, read back as Prometheus reads it.
std::optional<double> Sample(const std::string& text, const std::string& series) {
    const auto at = text.find("\n" + series + " ");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return std::strtod(text.c_str() + at + series.size() + 2, nullptr);
}

TEST(ServerMetrics, TheLatencySumKeepsEveryDigit) {
    Metrics metrics;
    const double durations[] = {1234.5678901234, 0.000123456789012, 7.0 / 3.0};
    double sum = 0;
    for (const double seconds : durations) {
        metrics.Record("/v1/register", 200, seconds);
        sum += seconds;
    }
    const auto text = metrics.Render();
    EXPECT_EQ(Sample(text, "zeroin_request_duration_seconds_sum{route=\"/v1/register\"}"), sum) << text;
    EXPECT_NE(text.find("zeroin_request_duration_seconds_bucket{route=\"/v1/register\",le=\"0.0005\"} 1"),
              std::string::npos)
        << text;
}

TEST(ServerMetrics, TheProcessGaugesDescribeThisProcess) {
    Metrics metrics;
    const auto before = metrics.Render();
    const auto openBefore = Sample(before, "process_open_fds");
    ASSERT_TRUE(openBefore) << before;
    int extra[3];
    for (int& fd : extra) {
        fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
    }
    const auto text = metrics.Render();
    for (const int fd : extra) {
        close(fd);
    }
    EXPECT_EQ(Sample(text, "process_open_fds"), *openBefore + 3) << text;

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(Sample(text, "process_max_fds"), static_cast<double>(limit.rlim_cur)) << text;
    const auto now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto started = Sample(text, "process_start_time_seconds");
    ASSERT_TRUE(started) << text;
    // This test binary started moments ago (its start is counted in clock ticks since boot).
    EXPECT_LE(*started, now + 1);
    EXPECT_GT(*started, now - 600);
    EXPECT_GT(Sample(text, "process_resident_memory_bytes").value_or(0), 1024.0 * 1024) << text;
    EXPECT_GE(Sample(text, "process_cpu_seconds_total").value_or(-1), 0) << text;
    EXPECT_NE(text.find("# TYPE process_cpu_seconds_total counter"), std::string::npos) << text;
}

} // namespace
} // namespace zeroin::server
