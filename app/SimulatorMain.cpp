// Plays whole plays of the game headless, frame by frame, through the same records and handlers as the
// screens, and prints a line per play.
#include "app/GameStartup.hpp"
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

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace zeroin;

struct Options {
    bool help = false;
    int plays = 3;
    std::optional<std::string> mode;
    std::optional<std::uint32_t> seed;
    bool verbose = false;
    bool online = false;
    std::optional<std::string> record;
};

// Where each play's record goes, one JSON object a line, appended and flushed after every play.
class RecordFile {
public:
    explicit RecordFile(const std::optional<std::string>& path) {
        if (path) {
            file = std::fopen(path->c_str(), "a");
            if (file == nullptr) {
                throw CommandLineError("--record: cannot open \"" + *path + "\" to append to");
            }
        }
    }
    ~RecordFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // False when the line could not be written whole.
    bool Append(const std::string& line) {
        if (file == nullptr) {
            return true;
        }
        return std::fputs(line.c_str(), file) >= 0 && std::fputc('\n', file) != EOF && std::fflush(file) == 0;
    }

private:
    std::FILE* file = nullptr;
};

constexpr float FrameSeconds = 1.0F / 60.0F;
// A play that never ends would be a fault: give up after this much game time per play.
constexpr double MaxSecondsPerPlay = 3600.0;
// The game itself stops waiting for the cloud save at its grace; a quit still refused after this is a fault.
constexpr auto MaxQuitWait = GameSerializationController::QuitSaveGrace + std::chrono::seconds(5);

void PrintUsage() {
    std::printf(
        "Usage: zeroin-sim [--plays N] [--mode NAME] [--seed S] [--record FILE] [--verbose] [--online]\n"
        "Plays the game headless and prints a line per play.\n"
        "\n"
        "  --plays N    plays per mode (default 3)\n"
        "  --mode NAME  play only this mode (default: every mode)\n"
        "  --seed S     seed of the random source, for a repeatable run\n"
        "  --record FILE  append each play's record to FILE, one JSON object a line\n"
        "  --verbose    also print the game's information log (saves, loads)\n"
        "  --online     also use the game-backend service of the shipped settings (by default\n"
        "               simulated plays stay on the device, so they never reach a real account)\n"
        "  --help, -h   this text\n"
        "Each option's value may also follow an equals sign: --plays=5.\n");
}

Options ParseOptions(std::span<char* const> arguments) {
    static constexpr std::array<KnownOption, 7> Known{{
        {"--help", "-h", false},
        {"--plays", {}, true},
        {"--mode", {}, true},
        {"--seed", {}, true},
        {"--verbose", {}, false},
        {"--online", {}, false},
        {"--record", {}, true},
    }};
    const auto given = ParseCommandLine(Known, arguments);
    Options options;
    options.help = given.Has("--help");
    options.plays = given.WholeNumber<int>("--plays").value_or(options.plays);
    if (options.plays < 1) {
        throw CommandLineError("--plays must be at least 1");
    }
    options.mode = given.Value("--mode");
    options.seed = given.WholeNumber<std::uint32_t>("--seed");
    options.verbose = given.Has("--verbose");
    options.online = given.Has("--online");
    options.record = given.Value("--record");
    return options;
}

void ApplyLogAndSeed(const Options& options) {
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
}

void PrintProgress(platform::Application& application, const GameData& game, const SettingsData& settings) {
    std::printf("data=%s accumulated=%d", application.PersistentDataPath().c_str(), game.AccumulatedScore);
    for (auto* mode : settings.GameModes) {
        std::printf(" %s.hiscore=%d", mode->Name().c_str(), mode->HiScore);
    }
    std::printf("\n");
}

// Plays the modes one after the other; false when a play did not end.
bool PlayModes(platform::Engine& engine, const std::vector<AGameModeScriptable*>& modes, int plays,
               const SimulatedPlayer& player, RecordFile& records) {
    auto& application = engine.GetApplication();
    auto* game = Singleton::Get<GameData>();
    std::size_t reported = 0;
    for (auto* mode : modes) {
        game->GameMode.SetValue(mode);
        for (int play = 0; play < plays; ++play) {
            const double deadline = engine.Time() + MaxSecondsPerPlay;
            while (player.Reports().size() == reported && engine.Time() < deadline) {
                engine.Step(FrameSeconds);
            }
            if (player.Reports().size() == reported) {
                std::fprintf(stderr, "zeroin-sim: a play of %s did not end\n", mode->Name().c_str());
                return false;
            }
            const auto& r = player.Reports()[reported++];
            std::printf(
                "mode=%s play=%d sets=%d score=%d lives=%d time_left=%.2f hiscore=%d accumulated=%d\n",
                r.mode.c_str(), play + 1, r.setsCompleted, r.score, r.lives, r.timeLeft, mode->HiScore,
                game->AccumulatedScore);
            if (!records.Append(mode->PlayRecordText())) {
                std::fprintf(stderr, "zeroin-sim: the record of a play could not be written\n");
                return false;
            }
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
    return true;
}

// As the window's close: the first request is refused while the game saves and waits for the cloud copy's
// answer, in real time; the game then asks again by itself.
bool QuitAfterSaving(platform::Engine& engine) {
    auto& application = engine.GetApplication();
    application.Quit();
    const auto giveUpAt = std::chrono::steady_clock::now() + MaxQuitWait;
    while (!application.IsQuitting() && std::chrono::steady_clock::now() < giveUpAt) {
        engine.Step(FrameSeconds);
        std::this_thread::sleep_for(std::chrono::duration<float>(FrameSeconds));
    }
    return application.IsQuitting();
}

int Run(const Options& options) {
    if (options.help) {
        PrintUsage();
        return 0;
    }
    ApplyLogAndSeed(options);
    RecordFile records(options.record);
    platform::Engine engine;
    engine.SetAudio(std::make_unique<platform::RecordingAudio>());
    auto& application = engine.GetApplication();
    // A folder the saves cannot go to stops the start, rather than failing every save.
    application.PersistentDataPath();
    platform::AssetDatabase assets;
    LoadGameAssets(assets, platform::AssetDatabase::DefaultFolder());
    if (!options.online) {
        assets.Find<SingletonConfig>("SingletonConfig")->Singletons[typeid(ABackendScriptable)] =
            assets.Find("DefaultBackend");
    }
    assets.EnableAll();
    auto* settings = Singleton::Get<SettingsData>();
    const auto modes = SelectGameModes(*settings, options.mode);

    engine.CreateObject("GameController").AddComponent<GameController>();
    engine.CreateObject("GameSerializationController").AddComponent<GameSerializationController>();
    auto& player =
        engine.CreateObject("SimulatedPlayer").AddComponent<SimulatedPlayer>(SimulatedPlayer::Style{});
    // The first frame restores the saved progress.
    engine.Step(FrameSeconds);
    PrintProgress(application, *Singleton::Get<GameData>(), *settings);
    if (!PlayModes(engine, modes, options.plays, player, records)) {
        return 1;
    }
    if (!QuitAfterSaving(engine)) {
        std::fprintf(stderr, "zeroin-sim: the game did not quit after saving\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return RunProgram("zeroin-sim", [&] {
        return Run(ParseOptions(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1))));
    });
}
