#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

typedef struct _XDisplay Display;

namespace zeroin::testing {

// A virtual X server (Xvfb) on a display number of its own, without a window manager; this test plays
// the window manager's part. Ended by its pid.
class XvfbServer {
public:
    XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    static bool IsInstalled();
    // ":<number>", for DISPLAY.
    const std::string& Name() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
};

// A real window manager from the system (openbox) on the display: it frames windows with a title bar and
// borders, and takes fullscreen requests. Ended by its pid.
class FramingWindowManager {
public:
    explicit FramingWindowManager(const std::string& display);
    FramingWindowManager(const FramingWindowManager&) = delete;
    FramingWindowManager& operator=(const FramingWindowManager&) = delete;
    ~FramingWindowManager();

    static bool IsInstalled();

private:
    pid_t pid = -1;
};

// What a window manager does to a client's top-level window, over an X connection of its own.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager();

    // Waits for a mapped top-level window with the title that takes part in WM_DELETE_WINDOW.
    bool WaitForWindow(const std::string& title, std::chrono::seconds deadline = std::chrono::seconds(120));
    // The close button: a WM_DELETE_WINDOW message, as the ICCCM has window managers send it.
    void Close();
    // Iconifying: the window manager unmaps the client's window.
    void Iconify();
    // Whether a window manager runs on the display (it names its check window on the root).
    bool WaitForWindowManager(std::chrono::seconds deadline = std::chrono::seconds(30));
    // Where the client's window is on the screen, and its size, as the X server has them now.
    std::pair<int, int> Position();
    std::pair<int, int> Size();
    // A key pressed and released on the window, as the X server would deliver it.
    void PressKey(unsigned long keysym);
    // The width and height of the first icon in the window's _NET_WM_ICON, nothing when it has none.
    std::optional<std::pair<long, long>> IconSize();

private:
    std::optional<unsigned long> Find(unsigned long parent, const std::string& title);

    Display* display = nullptr;
    unsigned long window = 0;
};

} // namespace zeroin::testing
