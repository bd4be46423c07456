#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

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

// What a GameProcess runs: the game by default.
struct ProgramCommand {
    std::filesystem::path program = ZEROIN_GAME_BINARY;
    std::vector<std::string> arguments;
    // Standard error in a file of its own; by default it shares the log with standard output.
    std::optional<std::filesystem::path> errorFile;
};

// The real `zeroin` program (or another of the game's programs) in a process of its own, its standard
// output and error in a file. Ended with SIGKILL, by its pid, if it still runs when this goes.
class GameProcess {
public:
    using Environment = std::map<std::string, std::string>;

    // The environment is this process's with the given variables set.
    GameProcess(const Environment& environment, std::filesystem::path logFile,
                const ProgramCommand& command = {});
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess();

    // Waits until the log (or the error file) holds the text; false when the deadline passed or the program
    // ended first.
    bool WaitForLog(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(120));
    void Signal(int signal) const;
    // The exit status, 128 + the signal when one ended it, or nothing when it still runs at the deadline.
    std::optional<int> WaitForExit(std::chrono::seconds deadline = std::chrono::seconds(120));
    std::string Log() const;
    // Standard error, when the command gave it a file of its own.
    std::string ErrorLog() const;
    pid_t Pid() const { return pid; }

private:
    bool Reap(bool wait);

    std::filesystem::path logFile;
    std::optional<std::filesystem::path> errorFile;
    pid_t pid = -1;
    std::optional<int> status;
};

} // namespace zeroin::testing
