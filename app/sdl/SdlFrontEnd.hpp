#pragma once

#include "app/sdl/SdlRenderer.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct SDL_WindowEvent;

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

    // Runs frames until the game quits. Closing the window, SIGINT, SIGTERM and the system's quit ask the
    // game to quit; frames go on until the game's quit hooks let it (they may save first).
    void Run();
    // Handles the waiting events, then one frame of the given duration (none while paused), drawn and shown.
    void Frame(float seconds);

    SdlRenderer& Renderer() { return *drawing; }
    // The window's id in SDL's events.
    std::uint32_t WindowId() const;

    // Whether the application counts as paused: its window minimised or hidden, or sent to the background.
    bool IsPaused() const { return paused; }

private:
    void Handle(const SDL_Event& event);
    void HandleWindow(const SDL_WindowEvent& event);
    void RequestQuit();
    void UpdatePause();
    platform::Vec2 FromWindow(float x, float y) const;
    platform::Vec2 FromTouch(float x, float y) const;

    platform::Engine& engine;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlRenderer> drawing;
    std::weak_ptr<SdlRenderer*> drawn;
    bool windowAway = false;
    bool inBackground = false;
    bool paused = false;
    // A quit request was refused: frames must go on so that whoever refused can finish and ask again.
    bool quitPending = false;
};

} // namespace zeroin::sdl
