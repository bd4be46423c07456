#pragma once

#include "platform/device/Share.hpp"

#include <string>

namespace zeroin::platform {

class Application;

// The desktop has no share sheet: the text goes to the clipboard, the picture stays where it was saved in
// the data folder and opens in the desktop's default viewer, and a short notice says so on screen.
class DesktopShare : public SharePlugin {
public:
    explicit DesktopShare(Application& application) : application(application) {}

    void Share(const ShareRequest& request) override;

    // The text the screen shows after the latest share; empty before the first.
    const std::string& LatestNotice() const { return notice; }

private:
    Application& application;
    std::string notice;
};

} // namespace zeroin::platform
