#pragma once

#include "core/contracts/ANativeShareScriptable.hpp"
#include "platform/data/Png.hpp"
#include "platform/engine/Routine.hpp"

#include <filesystem>
#include <string>

namespace zeroin {

// Captures the screen into the persistent data folder and hands the file to the share plug-in once it is
// there.
class DefaultNativeShare : public ANativeShareScriptable {
public:
    std::string ScreenshotName = "screenshot.png";

    void Load(const platform::AuthoredFields& fields) override;

    void Screenshot() override;
    void ShareScreenshotWithText(const std::string& text) override;
    // The routine that Screenshot runs: at the end of the frame, read the screen and save it as a PNG.
    platform::Routine GetScreenshot();
    // Deletes every PNG directly in the data folder.
    void Clear_SavedScreenShots();

private:
    static std::filesystem::path DataFolder();

    platform::Routine delayedShare(std::filesystem::path screenShotPath, std::string text);
    void Save_Screenshot(const platform::Image& screenshot);
    platform::Routine DelayedShare_Image(std::filesystem::path screenShotPath);
};

} // namespace zeroin
