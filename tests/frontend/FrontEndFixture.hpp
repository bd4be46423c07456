#pragma once

#include "app/GameScene.hpp"
#include "app/sdl/SdlAudio.hpp"
#include "app/sdl/SdlFrontEnd.hpp"
#include "backend/CloudBackend.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "platform/device/UrlOpener.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiInput.hpp"
#include "platform/ui/UiTree.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::testing {

// Keeps the URLs the game would open, so that no viewer opens during the tests.
class NoViewer : public platform::UrlOpener {
public:
    explicit NoViewer(std::vector<std::string>& opened) : opened(opened) {}
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& opened;
};

// The game as shipped, in a real SDL window on the offscreen driver with the software renderer, and the
// dummy sound driver. Tests tap screen objects by their path in the layout.
class FrontEndFixture : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0F / 60.0F;
    static constexpr std::uint32_t DealSeed = 20270102;

    // Makes the backend a test brings instead of the shipped ones, among the loaded assets.
    using MakeBackend = std::function<ABackendScriptable*(platform::AssetDatabase&)>;

    // On the device's own backend, or on the shipped cloud backend when a service address is given, or
    // on the test's own. The window is a 9:16 phone's unless a test asks for another size.
    explicit FrontEndFixture(const std::string& serviceAddress = {}, int width = 360, int height = 640,
                             const MakeBackend& makeBackend = {}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The same deals every run: what a test can tap, and what its taps do, depend on them (some sets
        // cannot be overshot, their tiles adding up to no more than the target).
        platform::EngineContext::Current().RandomSource().Seed(DealSeed);
        // Every test starts as a first launch, with a data folder of its own.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dataFolder = std::filesystem::path(ZEROIN_SCREENSHOT_DIR) / "data" /
                     (std::string(test->test_suite_name()) + "." + test->name());
        std::filesystem::remove_all(dataFolder);
        // A suite with saves of its own in the source tree starts from them.
        const auto seed = std::filesystem::path(ZEROIN_TEST_DATA_DIR) / test->test_suite_name();
        if (std::filesystem::exists(seed)) {
            std::filesystem::create_directories(dataFolder);
            std::filesystem::copy(seed, dataFolder);
        }
        engine.GetApplication().SetPersistentDataPath(dataFolder);
        const auto folder = platform::AssetDatabase::DefaultFolder();
        sdl::SdlFrontEnd::Options options;
        options.assets = folder;
        options.softwareRenderer = true;
        options.width = width;
        options.height = height;
        frontEnd = std::make_unique<sdl::SdlFrontEnd>(engine, options);
        engine.SetAudio(std::make_unique<sdl::SdlAudio>(folder / "sounds"));
        LoadGameAssets(assets, folder);
        settings = assets.Find<SettingsData>("SettingsData");
        frontEnd->Renderer().PrepareCovering(settings->BackgroundSprites);
        // The screens are tested on the device's own backend unless a test brings its own server.
        if (makeBackend) {
            assets.Find<SingletonConfig>("SingletonConfig")->Singletons[typeid(ABackendScriptable)] =
                makeBackend(assets);
        } else if (serviceAddress.empty()) {
            assets.Find<SingletonConfig>("SingletonConfig")->Singletons[typeid(ABackendScriptable)] =
                assets.Find("DefaultBackend");
        } else {
            assets.Find<CloudBackend>("CloudBackend")->ServiceAddress = serviceAddress;
        }
        assets.EnableAll();
        game = Singleton::Get<GameData>();
        LoadGameScreens(engine, folder);
    }

    ~FrontEndFixture() override { frontEnd.reset(); }

    void Run(float seconds) {
        for (float t = 0.0F; t < seconds; t += Frame) {
            frontEnd->Frame(Frame);
        }
    }

    // The play's clock run on by that long, in frames as long as the engine takes them.
    void RunClock(float seconds) {
        constexpr float Long = 0.25F;
        for (float t = 0.0F; t < seconds; t += Long) {
            frontEnd->Frame(Long);
        }
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            frontEnd->Frame(Frame);
        }
    }

    // Past the first-run tutorial, on the game menu with a set dealt.
    void ToGameMenu() {
        Frames(2);
        Tap("Game/Tutorial/Back");
        Frames(20);
        ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    }

    // A play started with one tap and ended at once with the restart button, on the results screen.
    void ToResults() {
        ToGameMenu();
        Tap(Tile(0));
        Tap("Game/InGame/Restart");
        Frames(20);
        ASSERT_EQ(game->GameState.Value(), GameStateType::Results);
    }

    std::string Tile(int i) { return "Game/PlayArea/Tile" + std::to_string(i + 1); }
    int TileNumber(int i) { return std::stoi(Get<platform::Text>(Tile(i) + "/Number").GetText()); }

    // The tiles still to tap on screen that add up to what is left of the target, read off the screen.
    std::vector<int> Solution() {
        const int target = std::stoi(Get<platform::Text>("Game/PlayArea/Target/Number").GetText());
        const int count = static_cast<int>(game->InputNumbers.Value()->size());
        int tappable = 0;
        for (int i = 0; i < count; ++i) {
            if (Get<platform::Button>(Tile(i)).OnClick.Count() > 0) {
                tappable |= 1 << i;
            }
        }
        for (int mask = 1; mask < (1 << count); ++mask) {
            if ((mask & ~tappable) != 0) {
                continue;
            }
            std::vector<int> picked;
            int sum = 0;
            for (int i = 0; i < count; ++i) {
                if ((mask & (1 << i)) != 0) {
                    picked.push_back(i);
                    sum += TileNumber(i);
                }
            }
            if (sum == target) {
                return picked;
            }
        }
        ADD_FAILURE() << "no tiles add up to the target";
        return {};
    }

    // Taps tiles until the target is overshot once, in an order that never lands on zero on the way
    // (which would score a set instead), found among the tiles still to tap.
    void Overshoot() {
        std::vector<int> open;
        for (int i = 0; i < static_cast<int>(game->InputNumbers.Value()->size()); ++i) {
            const auto& button = Get<platform::Button>(Tile(i));
            if (button.AcceptsInput() && button.OnClick.Count() > 0) {
                open.push_back(i);
            }
        }
        std::vector<int> order;
        std::string tiles;
        for (const int i : open) {
            tiles += " " + std::to_string(TileNumber(i));
        }
        ASSERT_TRUE(OvershootingOrder(open, game->TargetNumber.Value(), order))
            << "no taps of this set overshoot its target " << game->TargetNumber.Value()
            << " without completing it; open tiles:" << tiles;
        for (const int i : order) {
            Tap(Tile(i));
        }
    }

    // Appends to `order` taps of `open` tiles whose running total passes `left` without meeting it.
    bool OvershootingOrder(const std::vector<int>& open, int left, std::vector<int>& order) {
        for (const int i : open) {
            if (TileNumber(i) > left) {
                order.push_back(i);
                return true;
            }
        }
        for (std::size_t k = 0; k < open.size(); ++k) {
            const int n = TileNumber(open[k]);
            if (n <= 0 || n == left) {
                continue;
            }
            std::vector<int> rest = open;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
            order.push_back(open[k]);
            if (OvershootingOrder(rest, left - n, order)) {
                return true;
            }
            order.pop_back();
        }
        return false;
    }

    platform::SceneObject& Object(const std::string& path) {
        auto* found = platform::SceneFile::Find(path);
        if (found == nullptr) {
            throw platform::AssetError("no object at \"" + path + "\"");
        }
        return *found;
    }

    template <typename T> T& Get(const std::string& path) {
        auto* found = Object(path).GetComponent<T>();
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    // A tap in the middle of the object, as the player would make it: whatever is on top there gets it.
    void Tap(const std::string& path) {
        const auto rect = platform::UiTree::ScreenRect(Object(path));
        platform::UiInput::Tap(rect.Center());
        frontEnd->Frame(Frame);
    }

    // Drawn fully in this frame.
    bool Shown(const std::string& path) {
        const auto* object = &Object(path);
        for (const auto& node : platform::UiTree::Collect()) {
            if (node.object == object) {
                return node.alpha >= 0.99F;
            }
        }
        return false;
    }

    // Writes the next frame to "<build>/screens/<name>.png" and reads it back.
    std::filesystem::path Screenshot(const std::string& name) {
        const auto folder = std::filesystem::path(ZEROIN_SCREENSHOT_DIR);
        std::filesystem::create_directories(folder);
        const auto file = folder / (name + ".png");
        std::filesystem::remove(file);
        engine.GetApplication().CaptureScreenshot(file);
        frontEnd->Frame(Frame);
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        return file;
    }

    struct Rgb {
        int r = 0;
        int g = 0;
        int b = 0;
        bool operator==(const Rgb&) const = default;
    };

    // The pixels of the screenshot inside the object's rectangle (as drawn now), row by row.
    std::vector<Rgb> PixelsIn(const std::filesystem::path& png, const std::string& path) {
        SDL_Surface* loaded = IMG_Load(png.string().c_str());
        EXPECT_NE(loaded, nullptr) << png;
        if (loaded == nullptr) {
            return {};
        }
        SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        const auto rect = frontEnd->Renderer().Canvas().ToPixels(platform::UiTree::ScreenRect(Object(path)));
        std::vector<Rgb> found;
        const auto* pixels = static_cast<const Uint32*>(image->pixels);
        for (int y = std::max(0, static_cast<int>(rect.y));
             y < std::min(image->h, static_cast<int>(rect.y + rect.h)); ++y) {
            for (int x = std::max(0, static_cast<int>(rect.x));
                 x < std::min(image->w, static_cast<int>(rect.x + rect.w)); ++x) {
                const Uint32 p = pixels[y * (image->pitch / 4) + x];
                found.push_back({static_cast<int>(p & 0xFFU), static_cast<int>((p >> 8U) & 0xFFU),
                                 static_cast<int>((p >> 16U) & 0xFFU)});
            }
        }
        SDL_FreeSurface(image);
        return found;
    }

    // How many different colours the screenshot has inside the object's rectangle: one means nothing but
    // a flat fill is drawn there (counted up to 65).
    int ColoursIn(const std::filesystem::path& png, const std::string& path) {
        std::vector<Rgb> seen;
        for (const auto& p : PixelsIn(png, path)) {
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
                seen.push_back(p);
                if (seen.size() > 64) {
                    break;
                }
            }
        }
        return static_cast<int>(seen.size());
    }

    // The drawing of the object in this frame, if it is drawn.
    std::optional<platform::UiTree::Node> Drawn(const std::string& path) {
        const auto* object = &Object(path);
        for (const auto& node : platform::UiTree::Collect()) {
            if (node.object == object) {
                return node;
            }
        }
        return std::nullopt;
    }

    platform::Engine engine;
    std::filesystem::path dataFolder;
    std::unique_ptr<sdl::SdlFrontEnd> frontEnd;
    platform::AssetDatabase assets;
    SettingsData* settings = nullptr;
    GameData* game = nullptr;
};

} // namespace zeroin::testing
