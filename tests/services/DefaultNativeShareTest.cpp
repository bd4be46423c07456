/*
 * Drives screenshot sharing from the request, through the PNG written when a frame is drawn, to
 * the share request handed to a recording plugin. Captures land in a temporary data folder, and
 * the clock is held still so that dated names are known. The two ways of sharing differ in timing:
 * the fixed-name capture is shared after a pause, the dated one in the frame that writes it.
 */
#include "services/DefaultNativeShare.hpp"

#include "core/Singleton.hpp"
#include "platform/device/Share.hpp"
#include "tests/support/GameSession.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zeroin::testing {
namespace {

// Compares just the eight-byte PNG signature; the picture itself is not decoded.
bool IsPng(const std::string& bytes) {
    return bytes.starts_with("\x89PNG\r\n\x1a\n");
}

class ScreenshotSharing : public ::testing::Test {
protected:
    ScreenshotSharing() : session(folder.Path()) {
        auto recording = std::make_unique<platform::RecordingShare>();
        plugin = recording.get();
        session.engine.SetShare(std::move(recording));
        // A small headless screen gives the capture a source without a display.
        session.engine.GetApplication().SetScreen(std::make_unique<platform::HeadlessScreen>(4, 3));
        // Gives null if the registry holds another implementation, so these tests depend on the
        // default one being registered.
        share = dynamic_cast<DefaultNativeShare*>(Singleton::Get<ANativeShareScriptable>());
    }

    TempFolder folder;
    FixedClock clock;
    GameSession session;
    platform::RecordingShare* plugin = nullptr;
    DefaultNativeShare* share = nullptr;
};

TEST_F(ScreenshotSharing, AStaleCaptureIsDeletedAndTheNewOneShared) {
    folder.Write("screenshot.png", "stale");
    share->ShareScreenshotWithText("I scored 42!");
    EXPECT_FALSE(folder.Has("screenshot.png")) << "deleted before the capture is asked for";

    session.Step(); // the capture is written once the frame is drawn
    ASSERT_TRUE(IsPng(folder.Read("screenshot.png")));
    EXPECT_TRUE(plugin->Requests().empty()) << "the routine checks again after a pause";

    // Four frames of 1/60 s make about 0.067 s; three would land right on the 0.05 s limit.
    session.Step(4); // past the 0.05 s pause
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(plugin->Requests().size(), 1U);
    const auto& request = plugin->Requests().front();
    EXPECT_EQ(request.text, "I scored 42!");
    EXPECT_EQ(request.filePath, (folder.Path() / "screenshot.png").string());
    EXPECT_EQ(request.mimeType, "image/png");
    EXPECT_TRUE(request.showChooser);
    EXPECT_EQ(request.link, "");
    EXPECT_EQ(request.subject, "");
}

TEST_F(ScreenshotSharing, DatedCapturesShareInTheFrameOfTheCaptureAndClearingRemovesOnlyPictures) {
    share->Screenshot();
    share->Screenshot(); // the same second: the same name, the second replaces the first
    session.Step();
    ASSERT_EQ(plugin->Requests().size(), 2U);
    EXPECT_EQ(plugin->Requests()[0].filePath, plugin->Requests()[1].filePath);
    EXPECT_EQ(plugin->Requests()[0].chooserTitle, "Select sharing app");

    const auto dated = std::filesystem::path(plugin->Requests()[0].filePath).filename().string();
    // Uses the same fixed instant and local conversion, so the expected name holds in any time
    // zone. In UTC it is 01-01-2026_00:00:00_screenshot.png, day before month.
    const auto local = platform::Clock::ToLocal(FixedClock::When());
    char expected[64];
    std::snprintf(expected, sizeof expected, "%02d-%02d-%04d_%02d:%02d:%02d_screenshot.png", local.day,
                  local.month, local.year, local.hour, local.minute, local.second);
    EXPECT_EQ(dated, expected);

    folder.Write("screenshot.png", "fixed-name capture");
    folder.Write("notes.txt", "kept");
    // A picture inside a subfolder shows that clearing does not descend into folders.
    std::filesystem::create_directories(folder.Path() / "album");
    folder.Write("album/kept.png", "kept");
    share->Clear_SavedScreenShots();
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"album", "notes.txt"}));
    EXPECT_TRUE(folder.Has("album/kept.png"));
}

} // namespace
} // namespace zeroin::testing
