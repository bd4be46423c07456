#include "platform/engine/Application.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/os/FileSystem.hpp"
#include "platform/os/Log.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace zeroin::platform {

Application::Application()
    : listeners(std::make_shared<Listeners>()),
      screen(std::make_unique<HeadlessScreen>(HeadlessWidth, HeadlessHeight)),
      urlOpener(std::make_unique<NoUrlOpener>()),
      clipboard(std::make_unique<HeadlessClipboard>()),
      haptics(std::make_unique<NoHaptics>()) {}

Application::~Application() = default;

template <typename T> Subscription Application::Add(std::vector<Entry<T>> Listeners::*list, T call) {
    // Ids come from one counter shared by the three lists and are not reused, so a subscription
    // erases its own entry alone, wherever that has moved in the vector.
    const auto id = listeners->nextId++;
    ((*listeners).*list).push_back(Entry<T>{id, std::move(call)});
    // A subscriber that outlives the application has nothing left to cancel.
    return Subscription([weak = std::weak_ptr<Listeners>(listeners), list, id] {
        // The lock fails once the application is gone, and cancelling then does nothing.
        if (auto alive = weak.lock()) {
            std::erase_if((*alive).*list, [id](const auto& entry) { return entry.id == id; });
        }
    });
}

Subscription Application::OnPause(StateHandler handler) {
    return Add(&Listeners::pause, std::move(handler));
}
Subscription Application::OnFocus(StateHandler handler) {
    return Add(&Listeners::focus, std::move(handler));
}
Subscription Application::AddQuitHook(QuitHook hook) {
    return Add(&Listeners::quit, std::move(hook));
}
Subscription Application::OnReducedMotion(StateHandler handler) {
    return Add(&Listeners::reducedMotion, std::move(handler));
}

void Application::Notify(std::vector<Entry<StateHandler>> Listeners::*list, const char* where, bool value) {
    // A copy: a handler may subscribe or unsubscribe while the others are told.
    const auto entries = (*listeners).*list;
    // Because of the copy, a handler cancelled during this round is still called in it, and one
    // added now first hears the next change.
    for (const auto& entry : entries) {
        Engine::Guard(where, [&] { entry.call(value); });
    }
}

void Application::NotifyPause(bool paused) {
    Notify(&Listeners::pause, "application pause", paused);
}
void Application::NotifyFocus(bool focused) {
    Notify(&Listeners::focus, "application focus", focused);
}

void Application::SetPrefersReducedMotion(bool value) {
    if (value == prefersReducedMotion) {
        return;
    }
    prefersReducedMotion = value;
    Notify(&Listeners::reducedMotion, "reduced motion", value);
}

// Asks the hooks in the order they subscribed and stops at the first refusal, so later hooks may
// not hear of the request. Without hooks it agrees at once.
bool Application::Quit() {
    const auto hooks = listeners->quit;
    for (const auto& hook : hooks) {
        // Starts as true, so a hook that gives no answer does not block quitting.
        bool allowed = true;
        Engine::Guard("quit request", [&] { allowed = hook.call(); });
        if (!allowed) {
            return false;
        }
    }
    quitting = true;
    return true;
}

std::filesystem::path Application::DefaultDataPath() {
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "zeroin";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "share" / "zeroin";
    }
    throw FileError("no data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
}

std::filesystem::path Application::PersistentDataPath() {
    // The default is looked up once and kept; later changes to the environment have no effect,
    // while SetPersistentDataPath still replaces it.
    if (!dataPath) {
        dataPath = DefaultDataPath();
    }
    std::error_code error;
    // Runs on every call, so a folder deleted in the meantime is made again; one that already
    // exists is no error.
    std::filesystem::create_directories(*dataPath, error);
    if (error) {
        throw FileError("cannot create the data folder " + dataPath->string() + ": " + error.message());
    }
    return *dataPath;
}

void Application::SetPersistentDataPath(std::filesystem::path folder) {
    dataPath = std::move(folder);
}

void Application::SetScreen(std::unique_ptr<Screen> value) {
    screen = value ? std::move(value) : std::make_unique<HeadlessScreen>(HeadlessWidth, HeadlessHeight);
}

void Application::SetUrlOpener(std::unique_ptr<UrlOpener> value) {
    urlOpener = value ? std::move(value) : std::make_unique<NoUrlOpener>();
}

void Application::SetClipboard(std::unique_ptr<Clipboard> value) {
    clipboard = value ? std::move(value) : std::make_unique<HeadlessClipboard>();
}

void Application::SetHaptics(std::unique_ptr<Haptics> value) {
    haptics = value ? std::move(value) : std::make_unique<NoHaptics>();
}

void Application::PostNotice(std::string text) {
    notice = std::move(text);
    ++noticeCount;
}

void Application::CaptureScreenshot(const std::filesystem::path& file) {
    pendingCaptures.push_back(file);
}

void Application::WritePendingCaptures() {
    // The queue is emptied before any writing, so a capture that fails is not tried again in the
    // next round.
    auto captures = std::exchange(pendingCaptures, {});
    for (const auto& file : captures) {
        // Guarded one by one rather than around the loop, to keep each capture's failure apart
        // from the others.
        Engine::Guard("screen capture", [&] {
            const auto path = file.is_absolute() ? file : PersistentDataPath() / file;
            const auto png = EncodePng(screen->ReadPixels());
            // Whole or not at all: whoever waits for the file never sees half of it.
            FileSystem::WriteAtomically(
                path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        });
    }
}

bool Application::IsOpenableUrl(std::string_view url) {
    const auto startsWith = [url](std::string_view prefix) {
        return url.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    // One control character anywhere, such as a line break, refuses the whole link.
    const bool control = std::any_of(url.begin(), url.end(),
                                     [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; });
    return !control && (startsWith("https://") || startsWith("http://") || startsWith("mailto:"));
}

bool Application::OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Not opening a link that is not a web or mail address: " + std::string(url));
        return false;
    }
    if (!urlOpener->Open(std::string(url))) {
        Log::Warning("The system did not open the link " + std::string(url));
        return false;
    }
    return true;
}

} // namespace zeroin::platform
