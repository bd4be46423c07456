// Plays whole plays of the game headless, frame by frame, through the same records and handlers as the
// screens, and prints a line per play.
#include "app/GameAssetTypes.hpp"
#include "app/SimulatedPlayer.hpp"
#include "core/GameController.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "persistence/GameSerializationController.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "platform/os/Log.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zeroin;

struct Options {
    int plays = 3;
    std::optional<std::string> mode;
    std::optional<std::uint32_t> seed;
    bool verbose = false;
    bool online = false;
};

constexpr float FrameSeconds = 1.0F / 60.0F;
// A play that never ends would be a fault: give up after this much game time per play.
constexpr double MaxSecondsPerPlay = 3600.0;

[[noreturn]] void Usage(const char* problem) {
    std::fprintf(stderr,
                 "zeroin-sim: %s\n"
                 "usage: zeroin-sim [--plays N] [--mode NAME] [--seed S] [--verbose] [--online]\n"
                 "  --plays N    plays per mode (default 3)\n"
                 "  --mode NAME  play only this mode (default: every mode)\n"
                 "  --seed S     seed of the random source, for a repeatable run\n"
                 "  --verbose    also print the game's information log (saves, loads)\n"
                 "  --online     also use the game-backend service of the shipped settings (by default\n"
                 "               simulated plays stay on the device, so they never reach a real account)\n",
                 problem);
    std::exit(2);
}

template <typename Number> Number ParseNumber(std::string_view text, const char* flag) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        Usage((std::string(flag) + " needs a whole number, not \"" + std::string(text) + "\"").c_str());
    }
    return value;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            Usage("plays the game headless");
        }
        if (flag == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (flag == "--online") {
            options.online = true;
            continue;
        }
        if (i + 1 >= argc) {
            Usage(("missing value after " + std::string(flag)).c_str());
        }
        const std::string_view value = argv[++i];
        if (flag == "--plays") {
            options.plays = ParseNumber<int>(value, "--plays");
            if (options.plays < 1) {
                Usage("--plays must be at least 1");
            }
        } else if (flag == "--mode") {
            options.mode = std::string(value);
        } else if (flag == "--seed") {
            options.seed = ParseNumber<std::uint32_t>(value, "--seed");
        } else {
            Usage(("unknown option " + std::string(flag)).c_str());
        }
    }
    return options;
}

int Run(const Options& options) {
    if (!options.verbose) {
        // Warnings and errors still reach standard error; the per-save information lines do not.
        platform::Log::SetSink([](platform::Log::Level level, std::string_view text) {
            if (level != platform::Log::Level::Information) {
                std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
            }
        });
    }
    if (options.seed) {
        platform::EngineContext::Current().RandomSource().Seed(*options.seed);
        // Each shuffle draws its seed from the engine's source, so the whole run repeats.
        platform::ShuffleGenerator::SetSeedSource([] {
            return static_cast<std::uint32_t>(
                platform::EngineContext::Current().RandomSource().Range(0, 0x7fffffff));
        });
    }

    platform::Engine engine;
    engine.SetAudio(std::make_unique<platform::RecordingAudio>());
    platform::AssetDatabase assets;
    RegisterGameAssetTypes(assets);
    assets.LoadFolder(platform::AssetDatabase::DefaultFolder() / "data");
    if (!options.online) {
        assets.Find<SingletonConfig>("SingletonConfig")->Singletons[typeid(ABackendScriptable)] =
            assets.Find("DefaultBackend");
    }
    assets.EnableAll();

    auto* game = Singleton::Get<GameData>();
    auto* settings = Singleton::Get<SettingsData>();

    std::vector<AGameModeScriptable*> modes;
    for (auto* mode : settings->GameModes) {
        if (!options.mode || mode->Name() == *options.mode) {
            modes.push_back(mode);
        }
    }
    if (modes.empty()) {
        std::fprintf(stderr, "zeroin-sim: no game mode is named \"%s\"\n", options.mode->c_str());
        return 2;
    }

    auto& application = engine.GetApplication();
    engine.CreateObject("GameController").AddComponent<GameController>();
    engine.CreateObject("GameSerializationController").AddComponent<GameSerializationController>();
    auto& player =
        engine.CreateObject("SimulatedPlayer").AddComponent<SimulatedPlayer>(SimulatedPlayer::Style{});
    // The first frame restores the saved progress.
    engine.Step(FrameSeconds);
    std::printf("data=%s accumulated=%d", application.PersistentDataPath().c_str(), game->AccumulatedScore);
    for (auto* mode : settings->GameModes) {
        std::printf(" %s.hiscore=%d", mode->Name().c_str(), mode->HiScore);
    }
    std::printf("\n");

    std::size_t reported = 0;
    for (auto* mode : modes) {
        game->GameMode.SetValue(mode);
        for (int play = 0; play < options.plays; ++play) {
            const double deadline = engine.Time() + MaxSecondsPerPlay;
            while (player.Reports().size() == reported && engine.Time() < deadline) {
                engine.Step(FrameSeconds);
            }
            if (player.Reports().size() == reported) {
                std::fprintf(stderr, "zeroin-sim: a play of %s did not end\n", mode->Name().c_str());
                return 1;
            }
            const auto& r = player.Reports()[reported++];
            std::printf(
                "mode=%s play=%d sets=%d score=%d lives=%d time_left=%.2f hiscore=%d accumulated=%d\n",
                r.mode.c_str(), play + 1, r.setsCompleted, r.score, r.lives, r.timeLeft, mode->HiScore,
                game->AccumulatedScore);
            // As a phone sent to the background and back: the pause saves the progress.
            application.NotifyPause(true);
            application.NotifyPause(false);
            // The results screen's way back: the splash, then the game menu deals the next play.
            game->GameState.SetValue(GameStateType::SplashScreen);
            while (game->GameState.Value() != GameStateType::GameMenu) {
                engine.Step(FrameSeconds);
            }
        }
    }
    // The first request is refused while the game saves; the game then asks again by itself.
    application.Quit();
    for (int frame = 0; frame < 10 && !application.IsQuitting(); ++frame) {
        engine.Step(FrameSeconds);
    }
    if (!application.IsQuitting()) {
        std::fprintf(stderr, "zeroin-sim: the game did not quit after saving\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zeroin-sim: %s\n", failure.what());
        return 1;
    }
}
