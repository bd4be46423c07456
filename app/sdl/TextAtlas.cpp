#include "app/sdl/TextAtlas.hpp"

#include <algorithm>

namespace zeroin::sdl {

namespace {
// Transparent pixels around each text, so that filtering at its edge never reads a neighbour.
constexpr int Gutter = 1;
} // namespace

TextAtlas::~TextAtlas() {
    for (auto& page : pages) {
        SDL_DestroyTexture(page.texture);
    }
}

void TextAtlas::ClearPage(Page& page) {
    const std::vector<Uint32> clear(static_cast<std::size_t>(PageSize) * PageSize, 0U);
    SDL_UpdateTexture(page.texture, nullptr, clear.data(), PageSize * static_cast<int>(sizeof(Uint32)));
    page.shelves.clear();
    page.nextY = 0;
}

TextAtlas::Page* TextAtlas::NewPage() {
    if (static_cast<int>(pages.size()) >= MaxPages) {
        return nullptr;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, PageSize, PageSize);
    if (texture == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    pages.push_back({texture, {}, 0, 0});
    ClearPage(pages.back());
    return &pages.back();
}

std::optional<SDL_Rect> TextAtlas::Reserve(Page& page, int width, int height) {
    const int w = width + Gutter;
    const int h = height + Gutter;
    // The lowest shelf the text fits on without wasting more than a third of the shelf's height.
    for (auto& shelf : page.shelves) {
        if (shelf.height >= h && shelf.height * 2 <= h * 3 && PageSize - shelf.x >= w) {
            const SDL_Rect rect{shelf.x, shelf.y, width, height};
            shelf.x += w;
            return rect;
        }
    }
    if (PageSize - page.nextY < h) {
        return std::nullopt;
    }
    page.shelves.push_back({page.nextY, h, w});
    page.nextY += h;
    return SDL_Rect{0, page.shelves.back().y, width, height};
}

std::optional<TextAtlas::Place> TextAtlas::Add(const SDL_Surface& surface) {
    if (surface.format->format != SDL_PIXELFORMAT_ARGB8888 || surface.w + Gutter > PageSize ||
        surface.h + Gutter > PageSize) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i <= pages.size(); ++i) {
        Page* page = i < pages.size() ? &pages[i] : NewPage();
        if (page == nullptr) {
            return std::nullopt;
        }
        if (const auto rect = Reserve(*page, surface.w, surface.h)) {
            SDL_UpdateTexture(page->texture, &*rect, surface.pixels, surface.pitch);
            ++page->live;
            return Place{page->texture, *rect};
        }
    }
    return std::nullopt;
}

void TextAtlas::Release(const Place& place) {
    const auto page =
        std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.texture == place.texture; });
    if (page != pages.end() && --page->live == 0) {
        ClearPage(*page);
    }
}

} // namespace zeroin::sdl
