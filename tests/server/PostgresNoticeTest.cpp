#include "ServerFixture.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace zeroin::server::testing {
namespace {

// A PostgreSQL cluster of the test's own, started and stopped by the tests' cluster script, so that it
// can be shut down under a running server.
class PrivateCluster {
public:
    PrivateCluster() {
        if (Script("start") != 0) {
            throw std::runtime_error("could not start a PostgreSQL cluster of the test's own");
        }
    }
    ~PrivateCluster() { Script("stop"); }
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    std::string Url() const { return FirstLine(state.Path() / "url"); }

    // What `pg_ctl stop -m immediate` does: SIGQUIT to the postmaster, whose backends warn their clients,
    // and a wait for it to end (it is not the test's child: its pid is watched, not waited for).
    void StopImmediately() const {
        const auto dir = FirstLine(state.Path() / "dir");
        const auto pid = std::stoi(FirstLine(std::filesystem::path(dir) / "data" / "postmaster.pid"));
        kill(pid, SIGQUIT);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    static std::string FirstLine(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }

    int Script(const std::string& action) const {
        const auto command = std::string(ZEROIN_POSTGRES_CLUSTER_SCRIPT) + " " + action + " '" +
                             state.Path().string() + "' >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    TempDir state;
};

// The log promises JSON lines: the database's own warnings (here, its immediate shutdown) come as such
// lines too, not as libpq's plain text.
TEST(ServerPostgresNotices, ADatabaseShuttingDownUnderTheServerIsLoggedAsJson) {
    PrivateCluster cluster;
    ServerProcess server(cluster.Url(), {"--worker-threads", "2"});
    Client c(server.Port());
    MustRegister(c, "notice@example.com");
    ASSERT_EQ(c.Get("/ready").status, 200);

    cluster.StopImmediately();
    // The backends' warning is read when the connection is next used.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.LogText().find("postgres_notice") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        EXPECT_NE(c.Get("/ready").status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(server.Stop(), 0);

    std::istringstream lines(server.LogText());
    bool warned = false;
    for (std::string line; std::getline(lines, line);) {
        const auto parsed = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << "not a JSON line: " << line;
        if (parsed.value("event", "") == "postgres_notice") {
            warned = true;
            EXPECT_EQ(parsed.value("severity", ""), "WARNING") << line;
            EXPECT_NE(parsed.value("what", "").find("terminating connection"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(warned) << server.LogText();
}

} // namespace
} // namespace zeroin::server::testing
