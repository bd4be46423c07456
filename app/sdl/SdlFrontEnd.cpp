#include "app/sdl/SdlFrontEnd.hpp"

#include "app/sdl/FramePacing.hpp"
#include "app/sdl/SdlLocales.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/MainThreadQueue.hpp"
#include "platform/os/Log.hpp"
#include "platform/ui/UiInput.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zeroin::sdl {

namespace {

// Half the caret's blink: it shows for this long, then hides for as long.
constexpr double CaretBlinkSeconds = 0.5;

// The frame as drawn, read back from the renderer before it is shown.
class SdlScreen : public platform::Screen {
public:
    SdlScreen(SDL_Renderer* renderer, SdlRenderer& drawing) : renderer(renderer), drawing(drawing) {}

    int Width() const override { return Size().first; }
    int Height() const override { return Size().second; }

    platform::Image ReadPixels() const override {
        const auto [w, h] = Size();
        auto image = platform::Image::Blank(w, h);
        // After a present the window's buffer holds nothing to be read: a frame that drew nothing draws now.
        drawing.EnsureDrawn();
        // ABGR8888 words are red, green, blue, alpha bytes in memory on a little-endian machine; RGBA32
        // names that order on any machine.
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
            throw std::runtime_error(std::string("the screen cannot be read: ") + SDL_GetError());
        }
        return image;
    }

private:
    std::pair<int, int> Size() const {
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return {w, h};
    }

    SDL_Renderer* renderer;
    SdlRenderer& drawing;
};

class SdlClipboard : public platform::Clipboard {
public:
    void SetText(std::string_view text) override { SDL_SetClipboardText(std::string(text).c_str()); }
    std::string Text() const override {
        char* text = SDL_GetClipboardText();
        std::string copy = text != nullptr ? text : "";
        SDL_free(text);
        return copy;
    }
};

// The system's handler for the URL's kind (on Linux, SDL runs xdg-open without a shell).
class SdlUrlOpener : public platform::UrlOpener {
public:
    bool Open(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) != 0) {
            platform::Log::Warning("Cannot open " + url + ": " + SDL_GetError());
            return false;
        }
        return true;
    }
};

// SDL calls it as each event is queued.
int WatchEvent(void* frontEnd, SDL_Event* /*event*/) {
    static_cast<SdlFrontEnd*>(frontEnd)->Wake();
    return 0;
}

[[noreturn]] void NoDisplay(const std::string& what) {
    throw NoDisplayError(what + ": " + SDL_GetError());
}

// The saves go where SDL keeps a program's data on each platform: on Linux $XDG_DATA_HOME/zeroin, else
// ~/.local/share/zeroin, where they have always been. A relative XDG_DATA_HOME is to be ignored, which SDL
// does not do; the application's own rule answers then. A folder chosen already stands.
void UsePrefPath(platform::Application& application) {
    if (application.HasPersistentDataPath()) {
        return;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] != '/') {
        return;
    }
    char* folder = SDL_GetPrefPath("", "zeroin");
    if (folder != nullptr) {
        application.SetPersistentDataPath(std::filesystem::path(folder).parent_path());
        SDL_free(folder);
    }
}

// Starts SDL and its hints; true when the frames are to be drawn by the software renderer.
bool StartSdl(const SdlFrontEnd::Options& options) {
    // Touch taps arrive as finger events; the mouse events SDL would make of them too are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        NoDisplay("no display is available");
    }
    InstallSdlPreferredLocales();
    // Controllers plugged in now and later arrive as device events; the game plays on without them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        platform::Log::Warning(std::string("no game controllers: ") + SDL_GetError());
    }
    // With no display SDL falls back to drawing nowhere; that is only wanted when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (requested == nullptr || driver != requested)) {
        SDL_Quit();
        throw NoDisplayError("no display is available");
    }
    // The offscreen driver shows nothing: with OpenGL its present flushes nothing either, and Mesa would
    // queue every frame's drawing without end (about a megabyte a frame). Its framebuffer is drawn by the
    // software renderer, as the tests draw; without the second hint SDL would make that framebuffer of
    // a GL texture, which loads Mesa and its rasteriser threads for nothing.
    const bool software = options.softwareRenderer || driver == "offscreen";
    if (software) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    return software;
}

SdlRenderer::MainFonts StartFonts(const std::filesystem::path& fontFolder) {
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) {
        throw std::runtime_error(std::string("the font library cannot start: ") + TTF_GetError());
    }
    // Without its fonts no text can be drawn: the game stops here rather than fail at every frame.
    try {
        return SdlRenderer::FindFonts(fontFolder);
    } catch (const std::runtime_error&) {
        TTF_Quit();
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        throw;
    }
}

// Gives the engine the window's screen, clipboard and opener, and the drawing of its frames; the
// engine reaches the drawing through the pointer returned, which the front end clears when it ends.
std::shared_ptr<SdlRenderer*> ConnectEngine(platform::Engine& engine, SDL_Renderer* renderer,
                                            SdlRenderer& drawing) {
    auto& application = engine.GetApplication();
    application.SetScreen(std::make_unique<SdlScreen>(renderer, drawing));
    application.SetClipboard(std::make_unique<SdlClipboard>());
    application.SetUrlOpener(std::make_unique<SdlUrlOpener>());
    UsePrefPath(application);
    // The engine keeps its renderers for its whole life; this one may end first.
    auto target = std::make_shared<SdlRenderer*>(&drawing);
    engine.AddRenderer([target] {
        if (*target != nullptr) {
            (*target)->Draw();
        }
    });
    return target;
}

} // namespace

SdlFrontEnd::SdlFrontEnd(platform::Engine& engine, const Options& options) : engine(engine) {
    const bool software = StartSdl(options);
    const auto fonts = StartFonts(options.fonts);
    OpenWindow(options);
    renderer = SDL_CreateRenderer(window, -1, options.vsync && !software ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (renderer == nullptr) {
        NoDisplay("no renderer is available");
    }
    drawing = std::make_unique<SdlRenderer>(renderer, options.assets, fonts);
    // Making an accelerated renderer can hide the window and show it again (SDL recreates it for OpenGL).
    // Those events tell of the construction, not of the player: taken for a pause, they would save the
    // game's defaults over the saves before these are loaded.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    drawing->UpdateCanvas();
    drawn = ConnectEngine(engine, renderer, *drawing);
    // A reply posted by a worker ends the loop's sleep.
    WakeEventType();
    engine.MainThread()->SetWake(WakeFrameLoop);
}

void SdlFrontEnd::SetWakeHandler(std::function<void()> handler) {
    const bool watching = static_cast<bool>(wakeHandler);
    wakeHandler = std::move(handler);
    if (wakeHandler && !watching) {
        SDL_AddEventWatch(WatchEvent, this);
    } else if (!wakeHandler && watching) {
        SDL_DelEventWatch(WatchEvent, this);
    }
}

SdlFrontEnd::~SdlFrontEnd() {
    engine.MainThread()->SetWake(nullptr);
    SetWakeHandler(nullptr);
    if (placementFile) {
        try {
            Placement().Save(*placementFile);
        } catch (const std::exception& failure) {
            platform::Log::Warning(placementFile->string() +
                                   ": the window's placement is not kept: " + failure.what());
        }
    }
    for (const auto& [id, controller] : controllers) {
        SDL_GameControllerClose(controller);
    }
    // The engine may outlive the window: its screen, clipboard and opener go back to the headless ones.
    auto& application = engine.GetApplication();
    application.SetScreen(std::make_unique<platform::HeadlessScreen>(platform::Application::HeadlessWidth,
                                                                     platform::Application::HeadlessHeight));
    application.SetClipboard(std::make_unique<platform::HeadlessClipboard>());
    application.SetUrlOpener(nullptr);
    if (auto target = drawn.lock()) {
        *target = nullptr;
    }
    drawing.reset();
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

std::uint32_t SdlFrontEnd::WindowId() const {
    return SDL_GetWindowID(window);
}

platform::Vec2 SdlFrontEnd::FromWindow(float x, float y) const {
    // Window points to renderer pixels: they differ on a high-density screen.
    int ww = 0;
    int wh = 0;
    int pw = 0;
    int ph = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    const float sx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0F;
    const float sy = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0F;
    return drawing->Canvas().ToReference({x * sx, y * sy});
}

platform::Vec2 SdlFrontEnd::FromTouch(float x, float y) const {
    int pw = 0;
    int ph = 0;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    return drawing->Canvas().ToReference({x * static_cast<float>(pw), y * static_cast<float>(ph)});
}

void SdlFrontEnd::RequestQuit() {
    auto& application = engine.GetApplication();
    if (!application.IsQuitting()) {
        quitPending = !application.Quit();
    }
}

void SdlFrontEnd::UpdatePause() {
    const bool away = windowAway || inBackground;
    if (away == paused) {
        return;
    }
    paused = away;
    engine.GetAudio().SetPaused(paused);
    engine.GetApplication().NotifyPause(paused);
}

void SdlFrontEnd::HandleWindow(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        RequestQuit();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        windowAway = true;
        UpdatePause();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        windowAway = false;
        UpdatePause();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        engine.GetApplication().NotifyFocus(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        engine.GetApplication().NotifyFocus(false);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        drawing->UpdateCanvas();
        RememberWindowed();
        break;
    case SDL_WINDOWEVENT_MOVED:
        RememberWindowed();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        drawing->Invalidate();
        break;
    default:
        break;
    }
}

void SdlFrontEnd::Handle(const SDL_Event& event) {
    switch (event.type) {
    // SDL turns SIGINT and SIGTERM into SDL_QUIT.
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        RequestQuit();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        inBackground = true;
        UpdatePause();
        break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        inBackground = false;
        UpdatePause();
        break;
    case SDL_WINDOWEVENT:
        HandleWindow(event.window);
        break;
    // Some renderers lose what their target textures held (Direct3D on a device change).
    case SDL_RENDER_TARGETS_RESET:
        drawing->Invalidate();
        break;
    case SDL_MOUSEMOTION:
        platform::UiInput::SetPointerPosition(
            FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            platform::UiInput::Tap(
                FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        }
        break;
    case SDL_FINGERUP:
        platform::UiInput::Tap(FromTouch(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_TEXTINPUT:
        platform::UiInput::Type(event.text.text);
        break;
    case SDL_KEYDOWN:
        HandleKey(event.key);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        AddController(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        RemoveController(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        HandleControllerButton(event.cbutton.button);
        break;
    case SDL_CONTROLLERAXISMOTION:
        HandleControllerAxis(event.caxis.axis, event.caxis.value);
        break;
    default:
        break;
    }
}

void SdlFrontEnd::Frame(float seconds) {
    if (presented) {
        SetIconOnce();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Handle(event);
    }
    FollowRestore();
    platform::UiInput::Follow();
    const bool typing = platform::UiInput::Focused() != nullptr;
    if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) {
        typing ? SDL_StartTextInput() : SDL_StopTextInput();
    }
    // No game time passes while paused; frames still run when a save before quitting needs them.
    engine.Step(paused ? 0.0F : seconds);
    if (drawing->Counts().drawn) {
        SDL_RenderPresent(renderer);
        presented = true;
    }
}

double SdlFrontEnd::NextFrameDue() const {
    if (drawing->Counts().drawn || restore.active || quitPending || drawing->IsPreparing()) {
        return 0.0;
    }
    double due = engine.NextStepDue();
    if (platform::UiInput::Focused() != nullptr) {
        // The caret blinks on the half second of game time (SdlRenderer).
        due = std::min(due, CaretBlinkSeconds - std::fmod(engine.Time(), CaretBlinkSeconds));
    }
    return due;
}

void SdlFrontEnd::Run() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double idle = 0.0;
    while (!engine.GetApplication().IsQuitting()) {
        if (paused && !quitPending) {
            // Nothing is drawn and no game time passes until the window comes back.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 100) != 0) {
                Handle(event);
            }
            last = SDL_GetPerformanceCounter();
            idle = 0.0;
            continue;
        }
        const Uint64 start = SDL_GetPerformanceCounter();
        // The sleep counts as game time, but not as the frame's: a play's clock starting now takes in none.
        engine.PassIdleTime(idle);
        Frame(static_cast<float>(std::max(0.0, static_cast<double>(start - last) / frequency - idle)));
        last = start;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        idle = WaitForNextFrame(PlanFrameWait(engine.GetApplication().TargetFrameRate(),
                                              drawing->Counts().drawn, spent, NextFrameDue()));
    }
}

} // namespace zeroin::sdl
