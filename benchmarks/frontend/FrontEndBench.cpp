// The front end's costs, measured from outside by measure.py:
//   zeroin_frontend_bench first-frame   sets the game up as zeroin does, draws one frame and exits;
//   zeroin_frontend_bench frames N      then plays N frames of a running play and prints their median and
//                                       99th percentile duration as fractions of a 60 fps frame.
#include "app/GameScene.hpp"
#include "app/sdl/SdlAudio.hpp"
#include "app/sdl/SdlFrontEnd.hpp"
#include "core/GameData.hpp"
#include "core/Singleton.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/UiInput.hpp"
#include "platform/ui/UiTree.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace zeroin;

namespace {

constexpr float Frame = 1.0F / 60.0F;
constexpr double FrameBudgetMs = 1000.0 / 60.0;

platform::Vec2 CentreOf(const std::string& path) {
    static const platform::Json none = platform::Json::object();
    return platform::UiTree::ScreenRect(platform::SceneFile::Refs(none, "bench").Object(path)).Center();
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "first-frame";
    platform::Engine engine;
    const auto folder = platform::AssetDatabase::DefaultFolder();
    sdl::SdlFrontEnd::Options options;
    options.assets = folder;
    options.vsync = false;
    options.softwareRenderer = mode != "first-frame";
    sdl::SdlFrontEnd frontEnd(engine, options);
    engine.SetAudio(std::make_unique<sdl::SdlAudio>(folder / "sounds"));
    platform::AssetDatabase assets;
    LoadGameAssets(assets, folder);
    assets.EnableAll();
    LoadGameScreens(engine, folder);
    frontEnd.Frame(Frame);
    if (mode == "first-frame") {
        return 0;
    }

    const int count = argc > 2 ? std::atoi(argv[2]) : 1200;
    auto* game = Singleton::Get<GameData>();
    // Past the first-run tutorial, then the smallest tile starts a play that runs on its timer.
    for (int i = 0; i < 30; ++i) {
        frontEnd.Frame(Frame);
    }
    platform::UiInput::Tap(CentreOf("Game/Tutorial/Back"));
    for (int i = 0; i < 30; ++i) {
        frontEnd.Frame(Frame);
    }
    const auto& numbers = *game->InputNumbers.Value();
    const auto smallest = std::min_element(numbers.begin(), numbers.end()) - numbers.begin();
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(count));
    platform::UiInput::Tap(CentreOf("Game/PlayArea/Tile" + std::to_string(smallest + 1)));
    for (int i = 0; i < count && game->GameState.Value() == GameStateType::Game; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frontEnd.Frame(Frame);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (ms.empty()) {
        std::fprintf(stderr, "no play ran\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    std::printf("frames=%zu median_ms=%.3f p99_ms=%.3f median_fraction=%.3f p99_fraction=%.3f\n", ms.size(),
                median, p99, median / FrameBudgetMs, p99 / FrameBudgetMs);
    return 0;
}
