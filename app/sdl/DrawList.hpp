#pragma once

#include "app/sdl/RenderCounts.hpp"

#include <SDL.h>
#include <optional>
#include <vector>

namespace zeroin::sdl {

// A frame's drawing as commands, kept so that a frame equal to the one shown need not be drawn, and so
// that what does not change between frames can be composited once. Textures are named by pointer: the
// caches drop none that a frame before used in the last idle time.
class DrawList {
public:
    struct Command {
        enum class Kind { Clear, Fill, Copy, Geometry };
        Kind kind = Kind::Fill;
        SDL_Texture* texture = nullptr;
        std::optional<SDL_Rect> src;
        SDL_FRect dst{};
        SDL_Color color{};
        bool opaque = false;
        std::vector<SDL_Vertex> vertices;

        bool operator==(const Command& other) const;
    };

    void Clear(const SDL_Color& color);
    void Fill(const SDL_FRect& dst, const SDL_Color& color, bool opaque = false);
    // The texture tinted by `color` (its alpha the texture's alpha), blended unless `opaque`.
    void Copy(SDL_Texture* texture, const std::optional<SDL_Rect>& src, const SDL_FRect& dst,
              const SDL_Color& color, bool opaque = false);
    void Geometry(SDL_Texture* texture, std::vector<SDL_Vertex> vertices);

    const std::vector<Command>& Commands() const { return commands; }
    bool Empty() const { return commands.empty(); }
    void Reset() { commands.clear(); }
    bool operator==(const DrawList& other) const { return commands == other.commands; }

    // Runs commands [first, last) on the renderer's current target, counted in `counts` as parts of a
    // window of `width` × `height` pixels. Copies of one texture go as one draw call
    // where drawing them together changes no overlap's order.
    static void Run(SDL_Renderer* renderer, const std::vector<Command>& commands, std::size_t first,
                    std::size_t last, int width, int height, RenderCounts& counts);

private:
    std::vector<Command> commands;
};

} // namespace zeroin::sdl
