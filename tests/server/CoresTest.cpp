#include "server/Cores.hpp"

#include "ServerFixture.hpp"
#include "server/Config.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <vector>

namespace zeroin::server::testing {
namespace {

// Runs on the first `count` CPUs this thread may use (a child process inherits the set), and puts the
// thread's own set back when it goes.
class PinnedThread {
public:
    explicit PinnedThread(int count) {
        CPU_ZERO(&original);
        EXPECT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &pinned);
                ++taken;
            }
        }
        EXPECT_EQ(taken, count);
        EXPECT_EQ(sched_setaffinity(0, sizeof(pinned), &pinned), 0);
    }
    ~PinnedThread() { sched_setaffinity(0, sizeof(original), &original); }
    PinnedThread(const PinnedThread&) = delete;
    PinnedThread& operator=(const PinnedThread&) = delete;

private:
    cpu_set_t original;
};

int AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    return CPU_COUNT(&set);
}

// The defaults follow the CPUs the process may run on (taskset, a container's cpuset), not the
// machine's count.
TEST(Cores, ThreadDefaultsFollowTheAffinity) {
    for (const int cores : {1, 2, 3}) {
        if (cores > AvailableCores()) {
            continue;
        }
        SCOPED_TRACE(cores);
        const PinnedThread pinned(cores);
        EXPECT_EQ(UsableCores(), cores);
        const ServerConfig config;
        EXPECT_EQ(config.ioThreads, cores);
        EXPECT_EQ(config.workerThreads, 2 * cores);
    }
}

std::size_t ThreadsOfStartedServer(const TestDatabase& database) {
    ServerProcess server(database.Url());
    Client client(server.Port());
    // Once a request is answered every thread has been started.
    EXPECT_EQ(client.Get("/health").status, 200);
    const auto tasks = std::filesystem::path("/proc") / std::to_string(server.Pid()) / "task";
    const auto count = static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator()));
    EXPECT_EQ(server.Stop(), 0);
    return count;
}

// A server started under taskset runs one more network thread and two more workers per core it gets.
TEST(Cores, AServerStartedOnMoreCoresRunsMoreThreads) {
    if (AvailableCores() < 2) {
        GTEST_SKIP() << "needs two CPUs";
    }
    TestDatabase database(TestDatabase::Kind::Sqlite);
    std::size_t onOne = 0;
    std::size_t onTwo = 0;
    {
        const PinnedThread pinned(1);
        onOne = ThreadsOfStartedServer(database);
    }
    {
        const PinnedThread pinned(2);
        onTwo = ThreadsOfStartedServer(database);
    }
    EXPECT_EQ(onTwo - onOne, 3u) << onOne << " threads on one core, " << onTwo << " on two";
}

} // namespace
} // namespace zeroin::server::testing
