#include "app/sdl/SpriteCache.hpp"

#include <SDL.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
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

} // namespace
} // namespace zeroin::testing
