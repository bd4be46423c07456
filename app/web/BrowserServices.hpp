#pragma once

#include "platform/device/Clipboard.hpp"
#include "platform/device/Haptics.hpp"
#include "platform/device/Share.hpp"
#include "platform/device/UrlOpener.hpp"

#include <string>

namespace zeroin::web {

// The system clipboard through the page. Reading it back is asynchronous in a browser and needs the
// player's permission, so the text read is the one the game wrote last.
class BrowserClipboard : public platform::Clipboard {
public:
    void SetText(std::string_view text) override;
    std::string Text() const override { return latest; }

private:
    std::string latest;
};

// Links open in a new browser tab (window.open, without giving the page a handle on the game's).
class BrowserUrlOpener : public platform::UrlOpener {
public:
    bool Open(const std::string& url) override;
};

// The browser's share sheet with the picture, where the browser has one that takes files; otherwise the
// picture is downloaded and the text goes to the clipboard.
class BrowserShare : public platform::SharePlugin {
public:
    void Share(const platform::ShareRequest& request) override;
};

// navigator.vibrate: phones buzz, a browser on a computer does nothing.
class BrowserHaptics : public platform::Haptics {
public:
    void Vibrate(std::span<const std::int32_t> pattern) override;
};

// The browser's prefers-reduced-motion, as it stands when asked.
bool BrowserPrefersReducedMotion();

} // namespace zeroin::web
