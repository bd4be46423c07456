#pragma once

#include "app/sdl/SdlRenderer.hpp"
#include "app/sdl/WindowPlacement.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;
// SDL's own name for SDL_GameController, declared here to keep SDL's headers out.
struct _SDL_GameController; // NOLINT(bugprone-reserved-identifier)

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
        // A folder with DejaVuSans.ttf and DejaVuSans-Bold.ttf; empty: the system's fonts, found through
        // fontconfig (SdlRenderer::FindFonts).
        std::filesystem::path fonts;
        // Tests ask for the software renderer, whose pixels do not depend on the graphics driver.
        bool softwareRenderer = false;
        bool vsync = true;
        // Where the window's placement is kept between launches; without one the window opens at the size
        // above, centred, and nothing is remembered.
        std::optional<std::filesystem::path> placementFile;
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
    // Seconds until the next frame can show or change anything, after the last frame: 0 when it must
    // run at once (it drew, the window is being placed, a quit waits, sprites are being prepared), the
    // caret's next blink while a field is typed in, else the engine's next due step
    // (Engine::NextStepDue). Infinite when only an event can change anything.
    double NextFrameDue() const;
    // Called as each event arrives, before any frame handles it, and on WakeFrameLoop: a loop that
    // stopped stepping while idle (the page's) starts again. Empty: none.
    void SetWakeHandler(std::function<void()> handler);
    void Wake() const {
        if (wakeHandler) {
            wakeHandler();
        }
    }

    SdlRenderer& Renderer() { return *drawing; }
    // The window's id in SDL's events.
    std::uint32_t WindowId() const;

    // Whether the application counts as paused: its window minimised or hidden, or sent to the background.
    bool IsPaused() const { return paused; }

    // F11: fullscreen on the window's display, or back to the window as it was.
    void ToggleFullscreen();
    bool IsFullscreen() const;
    // The window as it would be remembered now: its windowed place and size, and whether it is fullscreen.
    WindowPlacement Placement() const;
    // The game controllers that are plugged in and open.
    std::size_t ControllerCount() const { return controllers.size(); }

private:
    void Handle(const SDL_Event& event);
    void HandleWindow(const SDL_WindowEvent& event);
    void HandleKey(const SDL_KeyboardEvent& event);
    void HandleControllerButton(std::uint8_t button);
    void HandleControllerAxis(std::uint8_t axis, std::int16_t value);
    void AddController(std::int32_t device);
    void RemoveController(std::int32_t instance);
    void OpenWindow(const Options& options);
    // The window's icon, once: after the first frame was shown, which it is no part of.
    void SetIconOnce();
    void RememberWindowed();
    void StartRestore();
    void FollowRestore();
    void RequestQuit();
    void UpdatePause();
    platform::Vec2 FromWindow(float x, float y) const;
    platform::Vec2 FromTouch(float x, float y) const;

    platform::Engine& engine;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlRenderer> drawing;
    std::weak_ptr<SdlRenderer*> drawn;
    std::optional<std::filesystem::path> placementFile;
    // The assets folder of the icon still to be set, and whether a frame has been shown.
    std::filesystem::path iconFolder;
    bool presented = false;
    WindowPlacement windowed;
    // Putting the window where it belongs after opening or fullscreen: whether it goes on, until when
    // (SDL ticks, 0 before the first frame), the moves left to correct it, the last place asked for and
    // the last place seen.
    struct Restore {
        bool active = false;
        std::uint64_t until = 0;
        int moves = 0;
        int askedX = 0;
        int askedY = 0;
        int seenX = 0;
        int seenY = 0;
    } restore;
    // Open controllers by joystick instance id, and which way each one's left stick points (a step per push).
    std::map<std::int32_t, _SDL_GameController*> controllers;
    int stickX = 0;
    int stickY = 0;
    bool windowAway = false;
    bool inBackground = false;
    bool paused = false;
    std::function<void()> wakeHandler;
    // A quit request was refused: frames must go on so that whoever refused can finish and ask again.
    bool quitPending = false;
};

} // namespace zeroin::sdl
