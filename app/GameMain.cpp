// The game in a window: the authored assets and screens on the engine, drawn and fed by SDL.
#include "app/GameScene.hpp"
#include "app/sdl/SdlAudio.hpp"
#include "app/sdl/SdlFrontEnd.hpp"
#include "core/SettingsData.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

void PrintUsage(const std::filesystem::path& assets) {
    std::printf("Usage: zeroin [--help | --version]\n"
                "Zero In, a number puzzle: tap the tiles that add up to the target.\n"
                "\n"
                "  --help     this text\n"
                "  --version  the version, and nothing else\n"
                "\n"
                "Environment:\n"
                "  ZEROIN_ASSETS_DIR  the authored data to play on (now %s)\n"
                "  XDG_DATA_HOME      the saves go to $XDG_DATA_HOME/zeroin (~/.local/share/zeroin)\n"
                "  XDG_CONFIG_HOME    the window's place and size, $XDG_CONFIG_HOME/zeroin/window.json\n"
                "                     (~/.config/zeroin/window.json)\n"
                "  LANGUAGE, LC_ALL, LC_MESSAGES, LANG\n"
                "                     the language (de, en or es; English for any other) unless the\n"
                "                     menu's LANGUAGE button has picked one\n"
                "  SDL_VIDEODRIVER    offscreen runs without a screen\n",
                assets.c_str());
}

} // namespace

int main(int argc, char** argv) {
    using namespace zeroin;
    const auto folder = platform::AssetDatabase::DefaultFolder();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("zeroin %s\n", ZEROIN_VERSION);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--help") {
        PrintUsage(folder);
        return 0;
    }
    if (!args.empty()) {
        // The first argument that is not an option, or the one after a lone option.
        const bool known = args[0] == "--version" || args[0] == "--help";
        const std::string wrong(known ? args[1] : args[0]);
        std::fprintf(stderr, "zeroin: unknown argument \"%s\" (zeroin --help lists the options)\n",
                     wrong.c_str());
        return 2;
    }
    try {
        platform::Engine engine;
        sdl::SdlFrontEnd::Options options;
        options.assets = folder;
        options.placementFile = sdl::WindowPlacement::DefaultFile();
        sdl::SdlFrontEnd frontEnd(engine, options);
        engine.SetAudio(std::make_unique<sdl::SdlAudio>(folder / "sounds"));
        platform::AssetDatabase assets;
        LoadGameAssets(assets, folder);
        frontEnd.Renderer().PrepareCovering(assets.Find<SettingsData>("SettingsData")->BackgroundSprites);
        assets.EnableAll();
        LoadGameScreens(engine, folder);
        frontEnd.Run();
        return 0;
    } catch (const sdl::NoDisplayError& failure) {
        std::fprintf(
            stderr,
            "zeroin: cannot show the game, %s\n(set SDL_VIDEODRIVER=offscreen to run without a screen)\n",
            failure.what());
        return 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zeroin: %s\n", failure.what());
        return 1;
    }
}
