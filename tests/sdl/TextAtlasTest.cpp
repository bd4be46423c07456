#include "app/sdl/TextAtlas.hpp"

#include "app/sdl/DrawList.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace zeroin::testing {
namespace {

using sdl::TextAtlas;

// A software renderer drawing into a surface, and surfaces of one colour to put on atlas pages.
class TextAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = SDL_CreateRGBSurfaceWithFormat(0, 128, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        for (auto* surface : surfaces) {
            SDL_FreeSurface(surface);
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }

    SDL_Surface& Solid(int w, int h, Uint32 argb) {
        auto* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(surface, nullptr, argb);
        surfaces.push_back(surface);
        return *surface;
    }

    Uint32 Pixel(int x, int y) const {
        return static_cast<const Uint32*>(target->pixels)[y * target->pitch / 4 + x];
    }

    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Surface*> surfaces;
};

TEST_F(TextAtlasTest, TextsOnOnePageDrawInOneCallEachInItsOwnTint) {
    TextAtlas atlas(renderer);
    const auto a = atlas.Add(Solid(10, 8, 0xFFFFFFFF));
    const auto b = atlas.Add(Solid(12, 8, 0xFFFFFFFF));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->texture, b->texture);
    EXPECT_FALSE(SDL_HasIntersection(&a->rect, &b->rect));

    sdl::DrawList list;
    list.Clear({0, 0, 0, 255});
    list.Copy(a->texture, a->rect, {4, 4, 10, 8}, {255, 0, 0, 255});
    list.Copy(b->texture, b->rect, {40, 4, 12, 8}, {0, 0, 255, 255});
    // Half off the window: drawn on its own, never as a batch's triangles.
    list.Copy(a->texture, a->rect, {123, 4, 10, 8}, {0, 255, 0, 255});
    sdl::RenderCounts counts;
    sdl::DrawList::Run(renderer, list.Commands(), 0, list.Commands().size(), 128, 64, counts);
    EXPECT_EQ(counts.drawCalls, 3); // the clear, the two tinted texts together, the one at the edge
    EXPECT_EQ(Pixel(8, 8), 0xFFFF0000U);
    EXPECT_EQ(Pixel(45, 8), 0xFF0000FFU);
    EXPECT_EQ(Pixel(125, 8), 0xFF00FF00U);
    // Nothing of either text outside its rectangle: the gutter keeps neighbours apart.
    EXPECT_EQ(Pixel(14, 8), 0xFF000000U);
    EXPECT_EQ(Pixel(39, 8), 0xFF000000U);
}

TEST_F(TextAtlasTest, FullPagesRefuseAndAnEmptiedPageIsUsedAgain) {
    TextAtlas atlas(renderer);
    // Each a whole page, gutter included: one to a page.
    auto& tall = Solid(TextAtlas::PageSize - 1, TextAtlas::PageSize - 1, 0xFFFFFFFF);
    std::vector<TextAtlas::Place> places;
    for (int i = 0; i < TextAtlas::MaxPages; ++i) {
        const auto place = atlas.Add(tall);
        ASSERT_TRUE(place) << i;
        EXPECT_TRUE(places.empty() || place->texture != places.back().texture);
        places.push_back(*place);
    }
    EXPECT_FALSE(atlas.Add(Solid(8, 8, 0xFFFFFFFF))) << "every page is full";
    EXPECT_FALSE(atlas.Add(Solid(TextAtlas::PageSize, 8, 0xFFFFFFFF))) << "wider than a page";
    atlas.Release(places[2]);
    const auto again = atlas.Add(Solid(8, 8, 0xFFFFFFFF));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->texture, places[2].texture);
    EXPECT_EQ(again->rect.y, 0);
}

} // namespace
} // namespace zeroin::testing
