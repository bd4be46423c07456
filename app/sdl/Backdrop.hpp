#pragma once

#include "app/sdl/DrawList.hpp"
#include "app/sdl/RenderCounts.hpp"

#include <vector>

namespace zeroin::sdl {

// What a frame draws first over the whole window (the clear and the backgrounds), composited into one
// opaque texture while it stays as it was, so that the window is filled once for all of it. While it
// changes from frame to frame (a fade moving the backgrounds' colours) it is drawn straight to the
// window: compositing it would fill the window once more.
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
    // How many of the first commands fill the whole window.
    static std::size_t Length(const std::vector<DrawList::Command>& commands, int width, int height);
    bool Compose(const std::vector<DrawList::Command>& commands, std::size_t length, int width, int height,
                 RenderCounts& counts);

    SDL_Renderer* renderer;
    bool enabled = true;
    SDL_Texture* target = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    // The commands the texture holds the result of, and the backdrop of the last frame.
    std::vector<DrawList::Command> held;
    std::vector<DrawList::Command> last;
};

} // namespace zeroin::sdl
