#pragma once

#include "app/sdl/DrawList.hpp"
#include "app/sdl/RenderCounts.hpp"

#include <vector>

namespace zeroin::sdl {

// What a frame draws as the frame before drew it, from its opaque first layer on (the clear, the
// backgrounds, panels and texts that stay), composited into one opaque texture, so that the window is
// filled once for all of it. What changes from frame to frame (a fade moving the backgrounds' colours) is
// drawn straight to the window: compositing it would fill the window once more.
class Backdrop {
public:
    explicit Backdrop(SDL_Renderer* renderer) : renderer(renderer) {}
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;
    ~Backdrop();

    // Draws the frame's commands to the window of `width` × `height`, the backdrop through the texture
    // where that pays.
    void Run(const DrawList& list, int width, int height, RenderCounts& counts);
    // Forgets the texture's content: its textures may have changed under the same names.
    void Invalidate() { held.clear(); }
    // Off, every frame is drawn straight to the window, as tests and benchmarks compare.
    void SetEnabled(bool on) { enabled = on; }

private:
    // The first command fills the whole window without showing what is under it.
    static bool Opens(const std::vector<DrawList::Command>& commands, int width, int height);
    // How many of the first commands the texture holds the result of; 0 if it holds none of them.
    std::size_t Reusable(const std::vector<DrawList::Command>& commands, int width, int height) const;
    bool Compose(const std::vector<DrawList::Command>& commands, std::size_t length, int width, int height,
                 RenderCounts& counts);

    SDL_Renderer* renderer;
    bool enabled = true;
    SDL_Texture* target = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    // The commands the texture holds the result of, and those of the last frame.
    std::vector<DrawList::Command> held;
    std::vector<DrawList::Command> last;
};

} // namespace zeroin::sdl
