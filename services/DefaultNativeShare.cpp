/*
 * Saves pictures of the screen as PNG files in the persistent data folder and passes them to the
 * share sheet. One path has the application capture the screen under a fixed name and shares it
 * with the caller's text; the other reads the pixels itself and writes them under a dated name.
 * Both end in a routine that polls until the file exists and then shares it.
 */
#include "services/DefaultNativeShare.hpp"

#include "core/ActionQueue.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/os/FileSystem.hpp"

#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

namespace zeroin {

namespace {

// The plug-in finds the file again by polling; a longer wait would only delay the share sheet.
constexpr float PollSeconds = 0.05F;

// Zero padding gives the fields fixed widths: day 5 and month 3 print as "05-03". The closing
// underscore separates the stamp from the ScreenshotName that Save_Screenshot appends.
std::string DatedPrefix() {
    const auto now = platform::Clock::LocalNow();
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d_%02d:%02d:%02d_", now.day, now.month, now.year, now.hour,
                  now.minute, now.second);
    return text;
}

platform::Application& App() {
    return platform::EngineContext::Current().RunningEngine().GetApplication();
}

void Start(const std::string& name, platform::Routine routine) {
    auto queue = std::make_shared<ActionQueue>(name, true);
    queue->AddAction(std::move(routine));
    queue->Start();
}

} // namespace

void DefaultNativeShare::Load(const platform::AuthoredFields& fields) {
    fields.Read("ScreenshotName", ScreenshotName);
}

std::filesystem::path DefaultNativeShare::DataFolder() {
    return App().PersistentDataPath();
}

void DefaultNativeShare::ShareScreenshotWithText(const std::string& text) {
    const auto path = DataFolder() / ScreenshotName;
    // Otherwise the wait below could pick up an earlier capture.
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing, and a file that is not there
    // does not count as a failure.
    std::filesystem::remove(path, ignored);
    App().CaptureScreenshot(ScreenshotName);
    Start("ShareScreenshotWithText", delayedShare(path, text));
}

// Path and text are taken by value because the routine is suspended between polls and outlives the
// call that made it; references could dangle.
platform::Routine DefaultNativeShare::delayedShare(std::filesystem::path screenShotPath, std::string text) {
    while (!std::filesystem::exists(screenShotPath)) {
        co_await platform::WaitSeconds{PollSeconds};
    }
    platform::EngineContext::Current().RunningEngine().GetShare().Share(
        {text, screenShotPath.string(), "", "", "image/png", true, ""});
}

void DefaultNativeShare::Screenshot() {
    Start("GetScreenshot", GetScreenshot());
}

platform::Routine DefaultNativeShare::GetScreenshot() {
    // Once the frame has been drawn: the whole screen, as big as the screen is now.
    co_await platform::WaitEndOfFrame{};
    Save_Screenshot(App().GetScreen().ReadPixels());
}

void DefaultNativeShare::Save_Screenshot(const platform::Image& screenshot) {
    const auto path = DataFolder() / (DatedPrefix() + ScreenshotName);
    // The string_view below only points into this buffer, so it has to live until the write has
    // returned.
    const auto png = platform::EncodePng(screenshot);
    platform::FileSystem::WriteAtomically(
        path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    Start("DelayedShareImage", DelayedShare_Image(path));
}

platform::Routine DefaultNativeShare::DelayedShare_Image(std::filesystem::path screenShotPath) {
    // The check comes before the wait, so a file that is already there is shared without a pause.
    while (!std::filesystem::exists(screenShotPath)) {
        co_await platform::WaitSeconds{PollSeconds};
    }
    platform::EngineContext::Current().RunningEngine().GetShare().Share(
        {"Test text", screenShotPath.string(), "", "Test subject.", "image/png", true, "Select sharing app"});
}

void DefaultNativeShare::Clear_SavedScreenShots() {
    // The paths are collected first and removed afterwards, so the folder does not change under
    // the running iterator. The extension test is case-sensitive and subfolders are not entered.
    std::vector<std::filesystem::path> captures;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") {
            captures.push_back(entry.path());
        }
    }
    for (const auto& path : captures) {
        std::filesystem::remove(path);
    }
}

} // namespace zeroin
