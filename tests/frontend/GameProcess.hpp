#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace zeroin::testing {

// The shipped assets with the cloud backend pointed at the given address, so that a game started on them
// never reaches a server that happens to run on this machine. The data files are copied, the rest linked.
class TestAssets {
public:
    TestAssets(const std::filesystem::path& folder, const std::string& serviceAddress);
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// The real `zeroin` program in a process of its own, its standard output and error in a file. Ended with
// SIGKILL, by its pid, if it still runs when this goes.
class GameProcess {
public:
    using Environment = std::map<std::string, std::string>;

    // The environment is this process's with the given variables set.
    GameProcess(const Environment& environment, std::filesystem::path logFile);
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess();

    // Waits until the log holds the text; false when the deadline passed or the program ended first.
    bool WaitForLog(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(120));
    void Signal(int signal) const;
    // The exit status, 128 + the signal when one ended it, or nothing when it still runs at the deadline.
    std::optional<int> WaitForExit(std::chrono::seconds deadline = std::chrono::seconds(120));
    std::string Log() const;
    pid_t Pid() const { return pid; }

private:
    bool Reap(bool wait);

    std::filesystem::path logFile;
    pid_t pid = -1;
    std::optional<int> status;
};

} // namespace zeroin::testing
