#include "app/sdl/FontSet.hpp"

#include "platform/ui/TextDirection.hpp"
#include "platform/ui/UiCanvas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zeroin::testing {
namespace {

// The font set drawing with a software renderer, at the reference canvas's scale (1), in DejaVu Sans.
class FontSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        target = SDL_CreateRGBSurfaceWithFormat(0, 400, 80, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        fonts = sdl::FontSet::FindFonts({});
    }

    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
        TTF_Quit();
    }

    // The pixels of a texture (or of its part `src`, a text's place on an atlas page) copied alone to the
    // top left of the cleared target.
    std::vector<std::uint32_t> Pixels(SDL_Texture* texture, const std::optional<SDL_Rect>& src = {}) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        int w = 0;
        int h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        const SDL_Rect to{0, 0, src ? src->w : w, src ? src->h : h};
        SDL_RenderCopy(renderer, texture, src ? &*src : nullptr, &to);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(target->w * target->h));
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), target->w * 4);
        return pixels;
    }

    // The text as SDL_ttf draws it, left to right as given, in the main font at `size` pixels.
    std::vector<std::uint32_t> AsGiven(const std::string& text, int size) {
        TTF_Font* font = TTF_OpenFont(fonts.regular.string().c_str(), size);
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        auto pixels = Pixels(texture);
        SDL_DestroyTexture(texture);
        SDL_FreeSurface(surface);
        TTF_CloseFont(font);
        return pixels;
    }

    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    sdl::FontSet::MainFonts fonts;
};

TEST_F(FontSetTest, ARightToLeftNameIsDrawnFromTheRightWithItsNumberLeftToRight) {
    const platform::UiCanvas canvas;
    ASSERT_FLOAT_EQ(canvas.Scale(), 1.0F);
    sdl::FontSet set(renderer, canvas, fonts);
    for (const std::string name : {"\u05E9\u05DC\u05D5\u05DD 42", "\u0639\u0644\u064A 7"}) {
        sdl::DrawList list;
        set.Draw(list, name, {0, 0, 400, 80}, {40.0F, false, platform::TextAlign::Left, false, false},
                 {1, 1, 1, 1});
        ASSERT_EQ(list.Commands().size(), 1U) << name;
        const auto drawn = Pixels(list.Commands().front().texture, list.Commands().front().src);
        EXPECT_EQ(drawn, AsGiven(platform::VisualOrder(name), 40)) << name;
        EXPECT_NE(drawn, AsGiven(name, 40)) << name;
    }
}

} // namespace
} // namespace zeroin::testing
