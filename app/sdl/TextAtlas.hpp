#pragma once

#include <SDL.h>
#include <optional>
#include <vector>

namespace zeroin::sdl {

// Pages that hold many texts' pixels, so that texts go to the window in few draw calls: copies of one
// page batch (DrawList) where separate textures each cost a call. Packed in shelves; a page's space is
// used again once every text on it is released.
class TextAtlas {
public:
    struct Place {
        SDL_Texture* texture = nullptr;
        SDL_Rect rect{};
    };

    static constexpr int PageSize = 1024;
    static constexpr int MaxPages = 4;

    explicit TextAtlas(SDL_Renderer* renderer) : renderer(renderer) {}
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;
    ~TextAtlas();

    // Copies an ARGB8888 surface onto a page; nothing when it is too large or every page is full.
    std::optional<Place> Add(const SDL_Surface& surface);
    void Release(const Place& place);

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        std::vector<Shelf> shelves;
        int nextY = 0;
        int live = 0;
    };

    std::optional<SDL_Rect> Reserve(Page& page, int width, int height);
    Page* NewPage();
    // Fully transparent, so that the gutters between texts draw nothing.
    void ClearPage(Page& page);

    SDL_Renderer* renderer;
    std::vector<Page> pages;
};

} // namespace zeroin::sdl
