#include "tests/frontend/GameProcess.hpp"

#include "platform/engine/AssetDatabase.hpp"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zeroin::testing {

namespace {

// A file that cannot be opened reads as empty text.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr auto Poll = std::chrono::milliseconds(20);

} // namespace

// Deletes whatever is in the folder first, then copies the data and links everything else.
TestAssets::TestAssets(const std::filesystem::path& folder, const std::string& serviceAddress)
    : path(folder) {
    const auto shipped = platform::AssetDatabase::DefaultFolder();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    // The asset loader does not follow a linked folder, so the data folder is a copy.
    std::filesystem::copy(shipped / "data", path / "data", std::filesystem::copy_options::recursive);
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
        if (entry.path().filename() != "data") {
            std::filesystem::create_directory_symlink(entry.path(), path / entry.path().filename());
        }
    }
    const auto backendFile = path / "data" / "CloudBackend.json";
    auto backend = nlohmann::ordered_json::parse(ReadAll(backendFile));
    backend["fields"]["ServiceAddress"] = serviceAddress;
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the constructor returns.
    std::ofstream(backendFile) << backend.dump(2);
}

GameProcess::GameProcess(const Environment& environment, std::filesystem::path logFile,
                         const ProgramCommand& command)
    : logFile(std::move(logFile)), errorFile(command.errorFile) {
    Environment merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            merged[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : environment) {
        merged[name] = value;
    }
    std::vector<std::string> texts;
    texts.reserve(merged.size());
    for (const auto& [name, value] : merged) {
        texts.push_back(name);
        texts.back().append("=").append(value);
    }
    std::vector<char*> envp;
    envp.reserve(texts.size() + 1);
    for (auto& text : texts) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::string program = command.program.string();
    auto arguments = command.arguments;
    std::vector<char*> argv{program.data()};
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const auto create = [](const std::filesystem::path& file) {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw std::runtime_error("cannot create " + file.string());
        }
        return fd;
    };
    const int log = create(this->logFile);
    const int errors = errorFile ? create(*errorFile) : log;
    pid = fork();
    if (pid == 0) {
        dup2(log, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(log);
    if (errors != log) {
        close(errors);
    }
    if (pid < 0) {
        throw std::runtime_error("cannot start " + program);
    }
}

GameProcess::~GameProcess() {
    if (!status && pid > 0) {
        kill(pid, SIGKILL);
        Reap(true);
    }
}

bool GameProcess::Reap(bool wait) {
    if (status) {
        return true;
    }
    int raw = 0;
    const pid_t done = waitpid(pid, &raw, wait ? 0 : WNOHANG);
    if (done != pid) {
        return false;
    }
    // A death by signal is reported as a shell does: SIGKILL, 9, becomes 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

bool GameProcess::WaitForLog(const std::string& text, std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        const auto holds = [&] { return (Log() + ErrorLog()).find(text) != std::string::npos; };
        if (holds()) {
            return true;
        }
        if (Reap(false)) {
            return holds();
        }
        std::this_thread::sleep_for(Poll);
    }
    return false;
}

void GameProcess::Signal(int signal) const {
    if (!status) {
        kill(pid, signal);
    }
}

// Returns an empty value if the deadline passes, and leaves the game running.
std::optional<int> GameProcess::WaitForExit(std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!Reap(false) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(Poll);
    }
    return status;
}

std::string GameProcess::Log() const {
    return ReadAll(logFile);
}

std::string GameProcess::ErrorLog() const {
    return errorFile ? ReadAll(*errorFile) : std::string();
}

} // namespace zeroin::testing
