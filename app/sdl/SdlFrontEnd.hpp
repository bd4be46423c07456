#pragma once

#include "app/sdl/SdlRenderer.hpp"

#include <filesystem>
#include <memory>
#include <stdexcept>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace zeroin::platform {
class Engine;
}

namespace zeroin::sdl {

// No window could be had: no display, or the video driver refused.
class NoDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The window, its renderer and its events, feeding the engine's frame loop.
class SdlFrontEnd {
public:
    struct Options {
        int width = 405;
        int height = 720;
        std::filesystem::path assets;
        std::filesystem::path fonts = "/usr/share/fonts/truetype/dejavu";
        // Tests ask for the software renderer, whose pixels do not depend on the graphics driver.
        bool softwareRenderer = false;
        bool vsync = true;
    };

    SdlFrontEnd(platform::Engine& engine, const Options& options);
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;
    ~SdlFrontEnd();

    // Runs frames until the game quits: the window's close button asks it to.
    void Run();
    // Handles the waiting events, then one frame of the given duration, drawn and shown.
    void Frame(float seconds);

    SdlRenderer& Renderer() { return *drawing; }

private:
    void Handle(const SDL_Event& event);
    platform::Vec2 FromWindow(float x, float y) const;
    platform::Vec2 FromTouch(float x, float y) const;

    platform::Engine& engine;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlRenderer> drawing;
    std::weak_ptr<SdlRenderer*> drawn;
    bool quit = false;
    bool minimised = false;
};

} // namespace zeroin::sdl
