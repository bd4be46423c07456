#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// Starts other programs. The arguments go to the program as they are, never through a shell.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // The program's path from a search of PATH, or none.
    virtual std::optional<std::filesystem::path> FindProgram(std::string_view name) const = 0;
    // Starts the program with these arguments (argv[0] is the program) and does not wait for it.
    // Returns whether it could be started.
    virtual bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
};

class SystemLauncher : public ProcessLauncher {
public:
    std::optional<std::filesystem::path> FindProgram(std::string_view name) const override;
    bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
};

} // namespace zeroin::platform
