#include "app/sdl/SpriteCache.hpp"

#include "platform/engine/AssetDatabase.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zeroin::testing {
namespace {

// A sprite cache drawing with a software renderer, on SVG files of 20 × 10 in a temporary folder.
class SpriteCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zeroin-sprite-cache-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        for (const char* name : {"drawn.svg", "idle.svg"}) {
            std::ofstream(folder / name)
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                << R"(<rect width="20" height="10" fill="#3060c0"/></svg>)";
        }
        target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        cache.emplace(renderer, folder);
    }

    void TearDown() override {
        cache.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
        std::filesystem::remove_all(folder);
    }

    // Frames as the renderer runs them: the sprites drawn in each, then every EvictAfterFrames-th the
    // textures left unused are dropped.
    void Frame(const std::vector<std::string>& drawn) {
        cache->StartFrame(++frame);
        for (const auto& path : drawn) {
            ASSERT_NE(cache->Sprite(path, 40, 20, false), nullptr) << path;
        }
        if (frame % sdl::EvictAfterFrames == 0) {
            cache->Evict();
        }
    }

    std::filesystem::path folder;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::optional<sdl::SpriteCache> cache;
    std::uint64_t frame = 0;
};

TEST_F(SpriteCacheTest, ATextureIsDroppedOnlyOnceItHasGoneUndrawnForLongerThanTheIdleTime) {
    // The evictions come at frames 120 and 240; at the second, the idle sprite has gone undrawn for
    // 240 - lastDrawn frames.
    struct Case {
        std::uint64_t lastDrawn;
        std::uint64_t rasterisedInAll;
    };
    for (const Case c : {Case{sdl::EvictAfterFrames, 1}, Case{sdl::EvictAfterFrames - 1, 2}}) {
        SCOPED_TRACE("last drawn at frame " + std::to_string(c.lastDrawn));
        cache.emplace(renderer, folder);
        frame = 0;
        while (frame < 2 * sdl::EvictAfterFrames) {
            Frame(frame < c.lastDrawn ? std::vector<std::string>{"drawn.svg", "idle.svg"}
                                      : std::vector<std::string>{"drawn.svg"});
        }
        Frame({"drawn.svg", "idle.svg"});
        EXPECT_EQ(cache->Rasterisations("idle.svg"), c.rasterisedInAll);
        EXPECT_EQ(cache->Rasterisations("drawn.svg"), 1U);
    }
}

TEST_F(SpriteCacheTest, CoveringSpritesAreRasterisedAheadAndKeptWhileNamed) {
    const platform::Rect window{0.0F, 0.0F, 64.0F, 64.0F};
    cache->PrepareCovering({"idle.svg"});
    ASSERT_TRUE(cache->PreparesAhead());
    cache->StartFrame(++frame);
    // The image on screen shows the other sprite; both are prepared, the one shown first.
    cache->PrepareAhead(window, {"drawn.svg"});
    cache->FinishPreparing();
    while (frame < 3 * sdl::EvictAfterFrames) {
        Frame({});
    }
    for (const char* path : {"drawn.svg", "idle.svg"}) {
        // Twice the window's height at 20 × 10: 128 × 64 covers it, the overhang cut from the sides.
        const auto* sprite = cache->CoveringSprite(path, window);
        ASSERT_NE(sprite, nullptr) << path;
        EXPECT_EQ(sprite->width, 128) << path;
        EXPECT_EQ(sprite->height, 64) << path;
        EXPECT_TRUE(sprite->opaque) << path;
        EXPECT_EQ(cache->Rasterisations(path), 0U) << path;
    }
}

TEST_F(SpriteCacheTest, TheFirstFrameAsksTheWorkerForNothingAndDrawsACoveringSpriteSmaller) {
    const platform::Rect window{0.0F, 0.0F, 64.0F, 64.0F};
    cache->PrepareCovering({"idle.svg"});
    cache->StartFrame(++frame);
    cache->PrepareAhead(window, {"drawn.svg"});
    EXPECT_EQ(cache->Pending(), 0U) << "the first frame shares the cores with the worker";
    const auto* standIn = cache->CoveringSprite("drawn.svg", window);
    ASSERT_NE(standIn, nullptr);
    // Drawn at the full size from a raster a quarter as wide and high.
    EXPECT_EQ(standIn->width, 128);
    EXPECT_EQ(standIn->height, 64);
    EXPECT_FLOAT_EQ(standIn->scale, 1.0F / sdl::SpriteCache::StandInDivisor);
    int w = 0;
    int h = 0;
    ASSERT_EQ(SDL_QueryTexture(standIn->texture, nullptr, nullptr, &w, &h), 0);
    EXPECT_EQ(std::pair(w, h), std::pair(32, 16));
    // After the first frame both are asked for, and the full size replaces the stand-in.
    cache->StartFrame(++frame);
    cache->PrepareAhead(window, {"drawn.svg"});
    cache->FinishPreparing();
    const auto* full = cache->CoveringSprite("drawn.svg", window);
    ASSERT_NE(full, nullptr);
    EXPECT_FLOAT_EQ(full->scale, 1.0F);
    EXPECT_EQ(cache->StandIns(), 0U);
    EXPECT_EQ(cache->Rasterisations("idle.svg"), 0U) << "made by the worker";
}

// As a build without threads draws: the full size on a later frame, one a frame.
TEST_F(SpriteCacheTest, WithoutAWorkerTheFullSizeIsMadeOnTheNextFrame) {
    cache.emplace(renderer, folder, 0U);
    const platform::Rect window{0.0F, 0.0F, 64.0F, 64.0F};
    ASSERT_FALSE(cache->PreparesAhead());
    cache->StartFrame(++frame);
    for (const char* path : {"drawn.svg", "idle.svg"}) {
        const auto* standIn = cache->CoveringSprite(path, window);
        ASSERT_NE(standIn, nullptr) << path;
        EXPECT_LT(standIn->scale, 1.0F) << path;
        // Asked again in the same frame (the renderer asks twice), it is the same stand-in.
        EXPECT_EQ(cache->CoveringSprite(path, window), standIn) << path;
    }
    EXPECT_EQ(cache->Rasterisations("drawn.svg"), 1U);
    EXPECT_EQ(cache->StandIns(), 2U);
    struct Step {
        std::size_t standIns;
        std::size_t fullSizes;
        // A stand-in replaced in the frame before goes at this frame's start, which says so.
        bool destroyed;
    };
    for (const Step step : {Step{1, 1, false}, Step{0, 2, true}, Step{0, 2, true}, Step{0, 2, false}}) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        EXPECT_EQ(cache->StartFrame(++frame), step.destroyed);
        std::size_t made = 0;
        for (const char* path : {"drawn.svg", "idle.svg"}) {
            const auto* sprite = cache->CoveringSprite(path, window);
            ASSERT_NE(sprite, nullptr) << path;
            made += sprite->scale == 1.0F ? 1 : 0;
        }
        EXPECT_EQ(cache->StandIns(), step.standIns);
        EXPECT_EQ(made, step.fullSizes);
    }
    EXPECT_EQ(cache->Rasterisations("drawn.svg") + cache->Rasterisations("idle.svg"), 4U);
}

// The game's own backgrounds at a phone's window size: what the first frame shows of each, against the
// full size that replaces it a few frames later.
TEST(StandInTest, EveryBackgroundsStandInShowsNearlyItsFullSize) {
    constexpr int W = 405;
    constexpr int H = 720;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    const auto assets = platform::AssetDatabase::DefaultFolder();
    std::vector<double> means;
    {
        sdl::SpriteCache cache(renderer, assets, 0U);
        const platform::Rect window{0.0F, 0.0F, static_cast<float>(W), static_cast<float>(H)};
        std::uint64_t frame = 0;
        const auto drawn = [&](const std::string& path, float scale) {
            cache.StartFrame(++frame);
            const auto* sprite = cache.CoveringSprite(path, window);
            EXPECT_NE(sprite, nullptr) << path;
            std::vector<Uint8> pixels(static_cast<std::size_t>(W) * H * 4);
            if (sprite != nullptr) {
                EXPECT_NEAR(sprite->scale, scale, 0.01F) << path;
                // The part of the texture the renderer takes for the whole window.
                const SDL_Rect src = sdl::SpriteCache::TexturePart(*sprite, {0, 0, W, H});
                SDL_RenderClear(renderer);
                SDL_RenderCopy(renderer, sprite->texture, &src, nullptr);
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), W * 4);
            }
            return pixels;
        };
        for (const auto& entry : std::filesystem::directory_iterator(assets / "sprites" / "backgrounds")) {
            const std::string path = "sprites/backgrounds/" + entry.path().filename().string();
            const auto first = drawn(path, 1.0F / sdl::SpriteCache::StandInDivisor);
            const auto settled = drawn(path, 1.0F);
            long sum = 0;
            int worst = 0;
            for (std::size_t i = 0; i < first.size(); ++i) {
                const int d = std::abs(static_cast<int>(first[i]) - static_cast<int>(settled[i]));
                sum += d;
                worst = std::max(worst, d);
            }
            const double mean = static_cast<double>(sum) / static_cast<double>(first.size());
            std::printf("%s: mean difference %.2f, largest %d of 255\n", path.c_str(), mean, worst);
            // Sharp edges blur (a background of polygons is the worst, 4.7), gradients hardly change.
            EXPECT_LT(mean, 5.0) << path;
            means.push_back(mean);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    ASSERT_GE(means.size(), 2U);
    std::sort(means.begin(), means.end());
    EXPECT_LT(means[means.size() / 2], 1.0) << "the median background";
}

} // namespace
} // namespace zeroin::testing
