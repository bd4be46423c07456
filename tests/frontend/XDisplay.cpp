#include "tests/frontend/XDisplay.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zeroin::testing {

namespace {

constexpr const char* XvfbBinary = "/usr/bin/Xvfb";
constexpr const char* OpenboxBinary = "/usr/bin/openbox";

} // namespace

bool XvfbServer::IsInstalled() {
    return access(XvfbBinary, X_OK) == 0;
}

XvfbServer::XvfbServer() {
    int pipe[2];
    // Close-on-exec keeps the read end out of the started server, which needs only the copy of the
    // write end on descriptor 3.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for Xvfb");
    }
    pid = fork();
    if (pid == 0) {
        // -displayfd: Xvfb picks a free display and writes its number once it accepts connections.
        dup2(pipe[1], 3);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(XvfbBinary, "Xvfb", "-displayfd", "3", "-screen", "0", "720x1280x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the closing pipe tells the parent that no number will come.
        _exit(127);
    }
    // The parent must give up its own write end, or the read below would never see end of file
    // when the child dies without writing.
    close(pipe[1]);
    std::string number;
    char c = 0;
    while (read(pipe[0], &c, 1) == 1 && c != '\n') {
        number.push_back(c);
    }
    close(pipe[0]);
    // A failed fork also ends up here: with no writer left the loop reads nothing. A reported "99"
    // becomes the name ":99".
    if (pid < 0 || number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    name = ":" + number;
}

XvfbServer::~XvfbServer() {
    // The guard matters because kill with -1 would signal every process this user may signal.
    // waitpid then reaps the child so that no zombie stays behind.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool FramingWindowManager::IsInstalled() {
    return access(OpenboxBinary, X_OK) == 0;
}

FramingWindowManager::FramingWindowManager(const std::string& display) {
    pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        execl(OpenboxBinary, "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) {
        throw std::runtime_error("openbox did not start");
    }
}

FramingWindowManager::~FramingWindowManager() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

WindowManager::WindowManager(const std::string& name) : display(XOpenDisplay(name.c_str())) {
    if (display == nullptr) {
        throw std::runtime_error("cannot open the X display " + name);
    }
    // Windows come and go while they are looked at (a window manager's frames): an error about one that
    // is gone is no reason to end the test, which Xlib's own handler would do.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

WindowManager::~WindowManager() {
    XCloseDisplay(display);
}

std::optional<unsigned long> WindowManager::Find(unsigned long parent, const std::string& title) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return std::nullopt;
    }
    const std::vector<Window> windows(children, children + count);
    XFree(children);
    for (const Window child : windows) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        const bool mapped =
            XGetWindowAttributes(display, child, &attributes) != 0 && attributes.map_state == IsViewable;
        const bool named = XFetchName(display, child, &name) != 0 && name != nullptr && title == name;
        XFree(name);
        if (mapped && named) {
            return child;
        }
        // A window manager that frames its clients holds each one in a window of its own.
        if (mapped) {
            if (const auto inside = Find(child, title)) {
                return inside;
            }
        }
    }
    return std::nullopt;
}

// Polls every 20 ms. A window with the right title but without the protocol is looked at again,
// since a client may set the two at different moments. On timeout the stored window stays as it
// was.
bool WindowManager::WaitForWindow(const std::string& title, std::chrono::seconds deadline) {
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        if (const auto found = Find(DefaultRootWindow(display), title)) {
            Atom* protocols = nullptr;
            int count = 0;
            const bool takesPart = XGetWMProtocols(display, *found, &protocols, &count) != 0 &&
                                   std::find(protocols, protocols + count, deleteWindow) != protocols + count;
            XFree(protocols);
            if (takesPart) {
                window = *found;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void WindowManager::Close() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Xlib buffers requests, and nothing here waits for a reply, so without the flush the message
    // could stay unsent.
    XFlush(display);
}

bool WindowManager::WaitForWindowManager(std::chrono::seconds deadline) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const bool found =
            XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &remaining, &data) == Success &&
            type == XA_WINDOW && count == 1;
        XFree(data);
        if (found) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::pair<int, int> WindowManager::Position() {
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

std::pair<int, int> WindowManager::Size() {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width, attributes.height};
}

void WindowManager::PressKey(unsigned long keysym) {
    XEvent event{};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, keysym);
    for (const int type : {KeyPress, KeyRelease}) {
        event.xkey.type = type;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
}

void WindowManager::Iconify() {
    XUnmapWindow(display, window);
    XFlush(display);
}

std::optional<std::pair<long, long>> WindowManager::IconSize() {
    // The property is CARDINALs: width, height, then the pixels, for each icon in turn.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    // Offset 0 and length 2 count 32-bit items, so only width and height are fetched. For a 48 by
    // 48 icon the 2304 pixels stay on the server, and remaining reports them as 9216 bytes.
    const bool read = XGetWindowProperty(display, window, icon, 0, 2, False, XA_CARDINAL, &type, &format,
                                         &count, &remaining, &data) == Success;
    std::optional<std::pair<long, long>> size;
    // A missing property still returns Success, with type None and no items, so the type and count
    // decide.
    if (read && type == XA_CARDINAL && format == 32 && count == 2) {
        // Format 32 items are longs in Xlib's memory, whatever the size of a long.
        const auto* words = reinterpret_cast<const long*>(data);
        size.emplace(words[0], words[1]);
    }
    XFree(data);
    return size;
}

} // namespace zeroin::testing
