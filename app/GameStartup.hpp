#pragma once

#include "app/CommandLine.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zeroin::platform {
class AssetDatabase;
} // namespace zeroin::platform

namespace zeroin {

class AGameModeScriptable;
class SettingsData;

// The start-up steps that the game and the simulator share, so that both refuse the same faults with the
// same messages.

// The authored assets, constructed and given their values, not yet enabled, and the string tables. Authored
// data the game cannot run without (the registry configuration, the modes, the skins, the string tables)
// throws an AssetError naming its file.
void LoadGameAssets(platform::AssetDatabase& assets, const std::filesystem::path& assetsFolder);

// A mode name, from the command line, that the configuration does not have.
class UnknownModeError : public CommandLineError {
public:
    using CommandLineError::CommandLineError;
};

// The configured modes, or only the one of the name. Throws UnknownModeError naming the modes there are.
std::vector<AGameModeScriptable*> SelectGameModes(const SettingsData& settings,
                                                  const std::optional<std::string>& name);

// Runs a program's main part and turns what it throws into the message and exit status both programs
// give: a CommandLineError exits 2 with a pointer to --help, any other failure exits 1.
int RunProgram(const char* program, const std::function<int()>& run);

} // namespace zeroin
