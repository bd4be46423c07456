// The game in a window: the authored assets and screens on the engine, drawn and fed by SDL.
#include "app/CommandLine.hpp"
#include "app/GameScene.hpp"
#include "app/GameStartup.hpp"
#include "app/sdl/SdlAudio.hpp"
#include "app/sdl/SdlFrontEnd.hpp"
#include "core/SettingsData.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <span>
#include <unistd.h>

namespace {

void PrintUsage(const std::filesystem::path& assets) {
    std::printf("Usage: zeroin [--help | --version] [--reduced-motion]\n"
                "Zero In, a number puzzle: tap the tiles that add up to the target.\n"
                "\n"
                "  --help, -h        this text\n"
                "  --version         the version, and nothing else\n"
                "  --reduced-motion  no shakes or cross-fades, unless the menu's MOTION button has\n"
                "                    picked otherwise\n"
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

void RaiseSigterm(int /*signal*/) {
    // The interrupted code may be about to read errno.
    const int saved = errno;
    ::kill(::getpid(), SIGTERM);
    errno = saved;
}

// A closed terminal hangs the game up: it saves and quits as on SIGTERM, which SDL turns into its quit
// event. Called once SDL has taken SIGTERM; a hang-up ignored from the start (nohup) stays ignored.
void QuitOnHangUp() {
    struct sigaction current {};
    if (::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = RaiseSigterm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

int Run(std::span<char* const> arguments) {
    using namespace zeroin;
    static constexpr std::array<KnownOption, 3> Known{
        {{"--help", "-h", false}, {"--version", {}, false}, {"--reduced-motion", {}, false}}};
    const auto given = ParseCommandLine(Known, arguments);
    const auto folder = platform::AssetDatabase::DefaultFolder();
    if (given.Has("--help")) {
        PrintUsage(folder);
        return 0;
    }
    if (given.Has("--version")) {
        std::printf("zeroin %s\n", ZEROIN_VERSION);
        return 0;
    }
    try {
        platform::Engine engine;
        sdl::SdlFrontEnd::Options options;
        options.assets = folder;
        options.placementFile = sdl::WindowPlacement::DefaultFile();
        sdl::SdlFrontEnd frontEnd(engine, options);
        QuitOnHangUp();
        // A folder the saves cannot go to stops the start, rather than failing every save.
        engine.GetApplication().PersistentDataPath();
        // The desktop's own animation setting is not reachable from here, so the player says it.
        engine.GetApplication().SetPrefersReducedMotion(given.Has("--reduced-motion"));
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
    }
}

} // namespace

int main(int argc, char** argv) {
    return zeroin::RunProgram(
        "zeroin", [&] { return Run(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1))); });
}
