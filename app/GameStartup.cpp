#include "app/GameStartup.hpp"

#include "app/GameAssetTypes.hpp"
#include "core/ADebugger.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "core/contracts/AAdsScriptable.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/ANativeShareScriptable.hpp"
#include "core/contracts/AUiScriptable.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/SystemLocale.hpp"

#include <cstdio>
#include <exception>

namespace zeroin {

namespace {

using platform::AssetError;

template <typename T> T& RequireService(const SingletonConfig& config, const char* typeName) {
    const auto found = config.Singletons.find(std::type_index(typeid(T)));
    if (found == config.Singletons.end() || found->second == nullptr) {
        throw AssetError(config.Origin() + ": Singletons: no asset serves " + typeName);
    }
    auto* typed = dynamic_cast<T*>(found->second);
    if (typed == nullptr) {
        throw AssetError(config.Origin() + ": Singletons: " + typeName + ": the asset \"" +
                         found->second->Name() + "\" is of another type");
    }
    return *typed;
}

// The authored data the game cannot run without: a clear error naming the file, rather than a crash in
// the first frame.
void RequireRunnable(const platform::AssetDatabase& assets, const std::filesystem::path& dataFolder) {
    const auto configs = assets.LoadAll<SingletonConfig>();
    if (configs.empty()) {
        throw AssetError((dataFolder / "SingletonConfig.json").string() +
                         ": the registry configuration (an asset of type SingletonConfig) is missing");
    }
    const auto& config = *configs.front();
    RequireService<GameData>(config, "GameData");
    auto& settings = RequireService<SettingsData>(config, "SettingsData");
    RequireService<ABackendScriptable>(config, "ABackendScriptable");
    RequireService<AAdsScriptable>(config, "AAdsScriptable");
    RequireService<ANativeShareScriptable>(config, "ANativeShareScriptable");
    RequireService<AUiScriptable>(config, "AUiScriptable");
    RequireService<ADebugger>(config, "ADebugger");
    if (settings.GameModes.empty()) {
        throw AssetError(settings.Origin() + ": GameModes: at least one game mode is needed");
    }
    if (settings.GameSkins.empty()) {
        throw AssetError(settings.Origin() + ": GameSkins: at least one skin is needed");
    }
}

} // namespace

void LoadGameAssets(platform::AssetDatabase& assets, const std::filesystem::path& assetsFolder) {
    RegisterGameAssetTypes(assets);
    assets.LoadFolder(assetsFolder / "data");
    RequireRunnable(assets, assetsFolder / "data");
    // The system's language until the saved settings say otherwise.
    platform::Strings::Load(assetsFolder / "strings");
    platform::Strings::Select(platform::SystemLocales());
}

std::vector<AGameModeScriptable*> SelectGameModes(const SettingsData& settings,
                                                  const std::optional<std::string>& name) {
    std::vector<AGameModeScriptable*> modes;
    std::string names;
    for (auto* mode : settings.GameModes) {
        if (!name || mode->Name() == *name) {
            modes.push_back(mode);
        }
        names += (names.empty() ? "" : ", ") + mode->Name();
    }
    if (modes.empty() && !name) {
        throw UnknownModeError("no game mode is configured");
    }
    if (modes.empty()) {
        throw UnknownModeError("no game mode is named \"" + name.value_or("") + "\"; the modes are " + names);
    }
    return modes;
}

int RunProgram(const char* program, const std::function<int()>& run) {
    try {
        return run();
    } catch (const CommandLineError& failure) {
        std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", program, failure.what(), program);
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", program, failure.what());
        return 1;
    }
}

} // namespace zeroin
