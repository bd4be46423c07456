// The game in a browser page: the same assets, screens and SDL front end as the desktop's, with the
// browser's animation frames driving the frame loop and the page's life driving the pause and the quit.
#include "app/GameScene.hpp"
#include "app/sdl/SdlAudio.hpp"
#include "app/sdl/SdlFrontEnd.hpp"
#include "app/web/BrowserServices.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/os/BrowserStorage.hpp"
#include "platform/os/Log.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiInput.hpp"
#include "platform/ui/UiTree.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emscripten.h>
#include <exception>
#include <iterator>
#include <memory>
#include <string>

namespace {

using namespace zeroin;

// The page's functions are in web/zeroin-page.js.
// clang-format off
EM_JS(void, zeroin_show_failure, (const char* text), { Module.zeroinShowFailure(UTF8ToString(text)); });
EM_JS(void, zeroin_set_typing, (int typing), { Module.zeroinSetTyping(typing > 0); });
EM_JS(void, zeroin_frame_drawn, (), { Module.zeroinFrameDrawn(); });
EM_JS(void, zeroin_set_idle, (int idle), { Module.zeroinSetIdle(idle > 0); });
// clang-format on

struct WebGame {
    platform::Engine engine;
    std::unique_ptr<sdl::SdlFrontEnd> frontEnd;
    platform::AssetDatabase assets;
    double lastFrameMs = -1.0;
    // While idle the browser's animation frames are not asked for; the wake (an event, a reply, a timer)
    // asks for the next one, and the time between the last frame and the wake is idle time.
    bool idle = false;
    double wokeAtMs = -1.0;
    std::uintptr_t timer = 0;
    bool typing = false;
};

// The page lives as long as the game: nothing is destroyed before the browser drops it all.
WebGame* game = nullptr;

// One frame of the browser at most: a step due sooner needs no timer.
constexpr double BrowserFrameSeconds = 1.0 / 60.0;

void Wake() {
    if (game == nullptr || !game->idle) {
        return;
    }
    game->idle = false;
    game->wokeAtMs = emscripten_get_now();
    zeroin_set_idle(0);
    emscripten_resume_main_loop();
}

void WakeOnTimer(void* timer) {
    if (game != nullptr && reinterpret_cast<std::uintptr_t>(timer) == game->timer) {
        Wake();
    }
}

// Stops asking for animation frames until the next step is due, or until an event or a reply wakes it.
void SleepUntilDue() {
    const double due = game->frontEnd->NextFrameDue();
    if (due <= BrowserFrameSeconds || game->engine.GetApplication().IsQuitting()) {
        return;
    }
    game->idle = true;
    ++game->timer;
    zeroin_set_idle(1);
    emscripten_pause_main_loop();
    if (!std::isinf(due)) {
        emscripten_async_call(WakeOnTimer,
                              reinterpret_cast<void*>(game->timer), // NOLINT(performance-no-int-to-ptr)
                              static_cast<int>(std::ceil(due * 1000.0)));
    }
}

// The frame's duration; the idle time before a wake is passed to the engine as such.
double FrameSeconds(double now) {
    double seconds = game->lastFrameMs < 0.0 ? 0.0 : (now - game->lastFrameMs) / 1000.0;
    if (game->wokeAtMs >= 0.0 && game->lastFrameMs >= 0.0) {
        game->engine.PassIdleTime((game->wokeAtMs - game->lastFrameMs) / 1000.0);
        seconds = (now - game->wokeAtMs) / 1000.0;
    }
    game->wokeAtMs = -1.0;
    game->lastFrameMs = now;
    return std::max(0.0, seconds);
}

void RunFrame(void* /*unused*/) {
    const double seconds = FrameSeconds(emscripten_get_now());
    try {
        game->frontEnd->Frame(static_cast<float>(seconds));
    } catch (const std::exception& failure) {
        platform::Log::Error(std::string("The frame failed: ") + failure.what());
    }
    const bool typing = platform::UiInput::Focused() != nullptr;
    if (typing != game->typing) {
        game->typing = typing;
        zeroin_set_typing(typing ? 1 : 0);
    }
    zeroin_frame_drawn();
    if (game->engine.GetApplication().IsQuitting()) {
        emscripten_cancel_main_loop();
        return;
    }
    SleepUntilDue();
}

} // namespace

// What the page calls, from its event handlers.
extern "C" {

EMSCRIPTEN_KEEPALIVE void zeroin_page_visible(int visible) {
    if (game == nullptr) {
        return;
    }
    Wake();
    auto& application = game->engine.GetApplication();
    application.NotifyFocus(visible != 0);
    application.NotifyPause(visible == 0);
    // The time the page was hidden is not game time.
    game->lastFrameMs = -1.0;
}

EMSCRIPTEN_KEEPALIVE void zeroin_page_closing() {
    if (game != nullptr) {
        Wake();
        game->engine.GetApplication().Quit();
    }
}

// What the player would see of a screen object, for the browser tests: whether it is drawn fully, where
// (canvas pixels), whether it takes taps, and its text. JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zeroin_probe(const char* path) {
    static std::string reply;
    platform::Json found = {{"found", false}};
    try {
        auto* at = platform::SceneFile::Find(path);
        if (at == nullptr) {
            throw platform::AssetError(std::string("no object at ") + path);
        }
        auto& object = *at;
        const auto pixels =
            game->frontEnd->Renderer().Canvas().ToPixels(platform::UiTree::ScreenRect(object));
        bool shown = false;
        for (const auto& node : platform::UiTree::Collect()) {
            if (node.object == &object) {
                shown = node.alpha >= 0.99F;
            }
        }
        found = {{"found", true},
                 {"shown", shown},
                 {"x", pixels.x},
                 {"y", pixels.y},
                 {"w", pixels.w},
                 {"h", pixels.h},
                 {"taps", platform::UiTree::AcceptsInput(object)}};
        if (const auto* button = object.GetComponent<platform::Button>()) {
            found["taps"] = button->AcceptsInput();
        }
        if (const auto* text = object.GetComponent<platform::Text>()) {
            found["text"] = text->GetText();
            // As drawn, in the page's language.
            found["display"] = text->Shown();
        }
        if (const auto* field = object.GetComponent<platform::InputField>()) {
            found["text"] = field->GetText();
        }
    } catch (const std::exception& missing) {
        found["error"] = missing.what();
    }
    reply = found.dump();
    return reply.c_str();
}

// Where a share went when the browser had no share sheet: the game's notice says so, as on the desktop.
EMSCRIPTEN_KEEPALIVE void zeroin_share_done(int copied, int downloaded) {
    if (game == nullptr || (copied == 0 && downloaded == 0)) {
        return;
    }
    const char* notice = copied == 0 ? "The picture is in your downloads."
                         : downloaded == 0
                             ? "Text copied to the clipboard."
                             : "Text copied to the clipboard. The picture is in your downloads.";
    game->engine.GetApplication().PostNotice(notice);
    Wake();
}

// What the page found of the browser's storage, in the game's words: 0 full, 1 refused, 2 kept by
// another tab of the game.
EMSCRIPTEN_KEEPALIVE void zeroin_storage_notice(int what) {
    static const char* const notices[] = {
        "The browser's storage is full: new progress is not being saved.",
        "This browser keeps no progress: it is lost when the page closes.",
        "The game is open in another tab: progress made here is not saved.",
    };
    if (game != nullptr && what >= 0 && what < static_cast<int>(std::size(notices))) {
        game->engine.GetApplication().PostNotice(notices[what]);
        Wake();
    }
}

EMSCRIPTEN_KEEPALIVE void zeroin_text_typed(const char* text) {
    Wake();
    platform::UiInput::Type(text);
}

// The browser's prefers-reduced-motion changed: applied at once, unless the player chose in the menu.
EMSCRIPTEN_KEEPALIVE void zeroin_reduced_motion(int reduce) {
    if (game != nullptr) {
        Wake();
        game->engine.GetApplication().SetPrefersReducedMotion(reduce != 0);
    }
}

// 0 the back key, 1 backspace, 2 the next field.
EMSCRIPTEN_KEEPALIVE void zeroin_key(int key) {
    Wake();
    switch (key) {
    case 0:
        platform::UiInput::Back();
        break;
    case 1:
        platform::UiInput::Backspace();
        break;
    case 2:
        platform::UiInput::FocusNext();
        break;
    default:
        break;
    }
}
}

int main() {
    try {
        game = new WebGame();
        auto& application = game->engine.GetApplication();
        application.SetPersistentDataPath(platform::web::PersistentRoot / "zeroin");
        const auto folder = platform::AssetDatabase::DefaultFolder();
        sdl::SdlFrontEnd::Options options;
        options.assets = folder;
        options.fonts = "/fonts";
        game->frontEnd = std::make_unique<sdl::SdlFrontEnd>(game->engine, options);
        game->frontEnd->SetWakeHandler(Wake);
        application.SetClipboard(std::make_unique<web::BrowserClipboard>());
        application.SetUrlOpener(std::make_unique<web::BrowserUrlOpener>());
        application.SetHaptics(std::make_unique<web::BrowserHaptics>());
        // At start; the page reports each change after (zeroin_reduced_motion).
        application.SetPrefersReducedMotion(web::BrowserPrefersReducedMotion());
        game->engine.SetAudio(std::make_unique<sdl::SdlAudio>(folder / "sounds"));
        LoadGameAssets(game->assets, folder);
        game->assets.EnableAll();
        LoadGameScreens(game->engine, folder);
        // After the screens, which set up the desktop's share; the page reports where a share went.
        game->engine.SetShare(std::make_unique<web::BrowserShare>());
    } catch (const std::exception& failure) {
        zeroin_show_failure(failure.what());
        return 1;
    }
    // Zero frames per second: every animation frame of the browser, which stops them in a hidden tab.
    emscripten_set_main_loop_arg(RunFrame, nullptr, 0, 1);
    return 0;
}
