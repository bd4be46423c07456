#include "platform/engine/DesktopShare.hpp"

#include "platform/engine/Application.hpp"
#include "platform/os/Log.hpp"

#include <filesystem>

namespace zeroin::platform {

void DesktopShare::Share(const ShareRequest& request) {
    std::string text;
    if (!request.text.empty()) {
        application.GetClipboard().SetText(request.text);
        text = "Text copied to the clipboard.";
    }
    if (request.filePath.empty()) {
        notice = text;
        application.PostNotice(notice);
        return;
    }
    if (!text.empty()) {
        text += ' ';
    }
    // As a file: URL, which no viewer can take for an option.
    const auto path = std::filesystem::absolute(request.filePath).string();
    // The player is told where in words; the log keeps the path.
    if (application.GetUrlOpener().Open(FileUrl(path))) {
        notice = text + "The picture is open in your image viewer.";
        Log::Information("Shared picture opened: " + path);
    } else {
        notice = text + "The picture is saved in the game's data folder.";
        Log::Information("Shared picture saved as " + path);
    }
    application.PostNotice(notice);
}

} // namespace zeroin::platform
