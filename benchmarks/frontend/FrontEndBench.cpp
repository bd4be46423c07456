// The front end's costs, measured from outside by measure.py. The game is set up as zeroin sets it up,
// with the default renderer, in a window of W × H (405 × 720 unless given):
//   zeroin_frontend_bench first-frame [W H]   draws one frame, prints the steady clock then, and exits;
//   zeroin_frontend_bench frames N [W H]      then plays N frames of a running play (without vsync) and
//                                             prints their median, 99th percentile and longest duration,
//                                             and the longest of the frames at a background swap, and
//                                             the renderer's counts: window areas filled per frame
//                                             presented between fades and during them, the most draw
//                                             calls in a frame, textures uploaded per frame;
//   zeroin_frontend_bench idle N [W H]         then leaves the menu alone for N frames and prints how many
//                                             were presented, between fades and during them;
//   zeroin_frontend_bench share-picture N [W H]  then reads the menu's pixels back and encodes them as
//                                             the share picture N times, and prints the median encoding
//                                             time and the file's size.
#include "app/GameScene.hpp"
#include "app/sdl/SdlAudio.hpp"
#include "app/sdl/SdlFrontEnd.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "platform/data/Png.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/UiImage.hpp"
#include "platform/ui/UiInput.hpp"
#include "platform/ui/UiTree.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zeroin;

namespace {

constexpr float Frame = 1.0F / 60.0F;
// Frames counted as part of a swap: the one that sets the new sprite and those right after it.
constexpr std::size_t SwapFrames = 4;

platform::SceneObject& Object(const std::string& path) {
    auto* found = platform::SceneFile::Find(path);
    if (found == nullptr) {
        throw std::runtime_error("the screens have no object " + path);
    }
    return *found;
}

// The renderer's counts over frames, those with the backgrounds' colours moving counted apart.
class CountTally {
public:
    CountTally()
        : first(*Object("Game/Backgrounds/Background1").GetComponent<platform::UiImage>()),
          second(*Object("Game/Backgrounds/Background2").GetComponent<platform::UiImage>()) {}

    void Before() { colours = first.GetColor().a + 2.0F * second.GetColor().a; }
    void After(const sdl::RenderCounts& counts) {
        Part& part = colours != first.GetColor().a + 2.0F * second.GetColor().a ? fading : steady;
        ++part.frames;
        part.presented += counts.drawn ? 1 : 0;
        part.areas += counts.windowAreas;
        maxCalls = std::max(maxCalls, counts.drawCalls);
        uploads += counts.texturesUploaded;
    }
    void Print() const {
        const int frames = steady.frames + fading.frames;
        std::printf(" areas_steady=%.2f areas_fade=%.2f calls_max=%d uploads_per_frame=%.3f"
                    " presented_steady=%d/%d presented_fade=%d/%d\n",
                    steady.Areas(), fading.Areas(), maxCalls,
                    frames > 0 ? static_cast<double>(uploads) / frames : 0.0, steady.presented, steady.frames,
                    fading.presented, fading.frames);
    }

private:
    struct Part {
        int frames = 0;
        int presented = 0;
        double areas = 0.0;
        double Areas() const { return presented > 0 ? areas / presented : 0.0; }
    };
    const platform::UiImage& first;
    const platform::UiImage& second;
    float colours = 0.0F;
    Part steady;
    Part fading;
    int maxCalls = 0;
    long long uploads = 0;
};

platform::Vec2 CentreOf(const std::string& path) {
    return platform::UiTree::ScreenRect(Object(path)).Center();
}

long long SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The share picture's cost: the pixels read back once, then encoded as the share does it, N times.
int SharePicture(const platform::Screen& screen, int count) {
    const auto pixels = screen.ReadPixels();
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        bytes = platform::EncodePng(pixels).size();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (ms.empty()) {
        std::fprintf(stderr, "share-picture needs a count above 0\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("width=%d height=%d encodings=%zu median_ms=%.3f bytes=%zu\n", pixels.width, pixels.height,
                ms.size(), ms[ms.size() / 2], bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "first-frame";
    const int sizeAt = mode == "first-frame" ? 2 : 3;
    platform::Engine engine;
    const auto folder = platform::AssetDatabase::DefaultFolder();
    sdl::SdlFrontEnd::Options options;
    options.assets = folder;
    options.vsync = false;
    if (argc > sizeAt + 1) {
        options.width = std::atoi(argv[sizeAt]);
        options.height = std::atoi(argv[sizeAt + 1]);
    }
    sdl::SdlFrontEnd frontEnd(engine, options);
    engine.SetAudio(std::make_unique<sdl::SdlAudio>(folder / "sounds"));
    platform::AssetDatabase assets;
    LoadGameAssets(assets, folder);
    frontEnd.Renderer().PrepareCovering(assets.Find<SettingsData>("SettingsData")->BackgroundSprites);
    assets.EnableAll();
    LoadGameScreens(engine, folder);
    frontEnd.Frame(Frame);
    if (mode == "first-frame") {
        std::printf("first_frame_ns=%lld\n", SteadyNanoseconds());
        return 0;
    }

    const int count = argc > 2 ? std::atoi(argv[2]) : 2400;
    auto* game = Singleton::Get<GameData>();
    // Past the first-run tutorial, then the smallest tile starts a play that runs on its timer.
    for (int i = 0; i < 30; ++i) {
        frontEnd.Frame(Frame);
    }
    platform::UiInput::Tap(CentreOf("Game/Tutorial/Back"));
    for (int i = 0; i < 30; ++i) {
        frontEnd.Frame(Frame);
    }
    if (mode == "share-picture") {
        return SharePicture(engine.GetApplication().GetScreen(), count);
    }
    CountTally tally;
    if (mode == "idle") {
        for (int i = 0; i < count; ++i) {
            tally.Before();
            frontEnd.Frame(Frame);
            tally.After(frontEnd.Renderer().Counts());
        }
        std::printf("frames=%d", count);
        tally.Print();
        return 0;
    }
    const auto& numbers = *game->InputNumbers.Value();
    const auto smallest = std::min_element(numbers.begin(), numbers.end()) - numbers.begin();
    const auto* background1 = Object("Game/Backgrounds/Background1").GetComponent<platform::UiImage>();
    const auto* background2 = Object("Game/Backgrounds/Background2").GetComponent<platform::UiImage>();
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(count));
    std::vector<double> atSwaps;
    std::size_t swapFramesLeft = 0;
    int swaps = 0;
    std::string shown = background1->Sprite() + background2->Sprite();
    platform::UiInput::Tap(CentreOf("Game/PlayArea/Tile" + std::to_string(smallest + 1)));
    for (int i = 0; i < count && game->GameState.Value() == GameStateType::Game; ++i) {
        tally.Before();
        const auto start = std::chrono::steady_clock::now();
        frontEnd.Frame(Frame);
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        tally.After(frontEnd.Renderer().Counts());
        ms.push_back(took);
        // The new sprite is set in this frame's step, and drawn from this frame on.
        if (const std::string now = background1->Sprite() + background2->Sprite(); now != shown) {
            shown = now;
            swapFramesLeft = SwapFrames;
            ++swaps;
        }
        if (swapFramesLeft > 0) {
            --swapFramesLeft;
            atSwaps.push_back(took);
        }
    }
    if (ms.empty()) {
        std::fprintf(stderr, "no play ran\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    const double swapMax = atSwaps.empty() ? 0.0 : *std::max_element(atSwaps.begin(), atSwaps.end());
    std::printf("frames=%zu swaps=%d median_ms=%.3f p99_ms=%.3f max_ms=%.3f swap_max_ms=%.3f", ms.size(),
                swaps, median, p99, ms.back(), swapMax);
    tally.Print();
    return 0;
}
