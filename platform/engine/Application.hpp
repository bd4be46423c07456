#pragma once

#include "platform/device/Clipboard.hpp"
#include "platform/device/Haptics.hpp"
#include "platform/device/Screen.hpp"
#include "platform/device/UrlOpener.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// The application around the game: the pause, focus and quit notifications the device sends, the request
// to quit, the persistent data folder, the frame rate, the screen and its capture, URLs, the clipboard,
// the vibration motor and the system's wish for reduced motion.
// The front end drives the notifications from its window; headless runs call them.
class Application {
public:
    using StateHandler = std::function<void(bool)>;
    // Returns false to refuse the request to quit.
    using QuitHook = std::function<bool()>;

    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    [[nodiscard]] Subscription OnPause(StateHandler handler);
    [[nodiscard]] Subscription OnFocus(StateHandler handler);
    [[nodiscard]] Subscription AddQuitHook(QuitHook hook);
    // Each change of the system's wish for reduced motion (PrefersReducedMotion), with the new wish.
    [[nodiscard]] Subscription OnReducedMotion(StateHandler handler);

    // Tell the subscribers, in the order they subscribed; a failing handler is logged and the rest still run.
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);

    // Asks every quit hook, in order; the first that refuses stops the request. Returns whether it passed.
    bool Quit();
    bool IsQuitting() const { return quitting; }

    // $XDG_DATA_HOME/zeroin, else ~/.local/share/zeroin, unless set; created when first asked for.
    // Throws FileError when it cannot be created.
    std::filesystem::path PersistentDataPath();
    void SetPersistentDataPath(std::filesystem::path folder);
    // Whether a folder was set, rather than the default to be worked out when first asked for.
    bool HasPersistentDataPath() const { return dataPath.has_value(); }
    static std::filesystem::path DefaultDataPath();

    int TargetFrameRate() const { return targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate = framesPerSecond; }

    Screen& GetScreen() { return *screen; }
    void SetScreen(std::unique_ptr<Screen> value);
    int ScreenWidth() const { return screen->Width(); }
    int ScreenHeight() const { return screen->Height(); }

    // The capture is written as a PNG at the end of the frame, after it has been drawn. A relative name
    // lies in the persistent data folder.
    void CaptureScreenshot(const std::filesystem::path& file);
    // Writes the captures asked for so far; the engine calls it once the frame has been drawn.
    void WritePendingCaptures();

    // Only web and mail links are opened: anything else could make the opener run or read something.
    // Returns whether the system took the link.
    bool OpenUrl(std::string_view url);
    static bool IsOpenableUrl(std::string_view url);

    // Opens nothing until a front end sets the system's.
    UrlOpener& GetUrlOpener() { return *urlOpener; }
    void SetUrlOpener(std::unique_ptr<UrlOpener> value);
    Clipboard& GetClipboard() { return *clipboard; }
    void SetClipboard(std::unique_ptr<Clipboard> value);
    // Vibrates nothing until a front end on a device with a motor sets its own.
    Haptics& GetHaptics() { return *haptics; }
    void SetHaptics(std::unique_ptr<Haptics> value);

    // The system asks for as little motion as may be (the browser's prefers-reduced-motion, the desktop's
    // --reduced-motion); the player's own choice in the menu goes before it.
    bool PrefersReducedMotion() const { return prefersReducedMotion; }
    // Tells the OnReducedMotion subscribers when the wish changes.
    void SetPrefersReducedMotion(bool value);

    // A short message for the player, in English as the string tables key it: where a share went, or
    // that progress is not being kept. The game's notice shows the latest; each post shows it again.
    void PostNotice(std::string text);
    const std::string& Notice() const { return notice; }
    std::uint64_t NoticeCount() const { return noticeCount; }

    static constexpr int HeadlessWidth = 1080;
    static constexpr int HeadlessHeight = 1920;

private:
    template <typename T> struct Entry {
        std::uint64_t id;
        T call;
    };
    struct Listeners {
        std::uint64_t nextId = 1;
        std::vector<Entry<StateHandler>> pause;
        std::vector<Entry<StateHandler>> focus;
        std::vector<Entry<StateHandler>> reducedMotion;
        std::vector<Entry<QuitHook>> quit;
    };

    template <typename T> Subscription Add(std::vector<Entry<T>> Listeners::*list, T call);
    void Notify(std::vector<Entry<StateHandler>> Listeners::*list, const char* where, bool value);

    std::shared_ptr<Listeners> listeners;
    std::optional<std::filesystem::path> dataPath;
    std::vector<std::filesystem::path> pendingCaptures;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<Haptics> haptics;
    std::string notice;
    std::uint64_t noticeCount = 0;
    int targetFrameRate = -1;
    bool quitting = false;
    bool prefersReducedMotion = false;
};

} // namespace zeroin::platform
