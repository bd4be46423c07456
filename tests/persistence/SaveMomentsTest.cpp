/*
 * Checks the moments at which progress is saved, and one at which it must not be. A quit request
 * writes the files and then holds the game open until the backend reports no pending saves.
 * Entering the results saves once the frame has run, and a pause before the controller has started
 * writes nothing. Frames are stepped by hand, so each test can look at the folder just before and
 * just after the moment in question.
 */
#include "tests/support/GameSession.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zeroin::testing {
namespace {

// When the progress is saved beyond a pause: before quitting, and when a play ends.
class SaveMoments : public ::testing::Test {
protected:
    TempFolder folder;
    LogCapture log;
    std::optional<GameSession> session;
};

// The device's backend with a cloud copy that the test says is still on its way.
class SlowCloudBackend : public DefaultBackend {
public:
    bool HasPendingSaves() const override { return pending; }
    // Changed by the test while the game runs; the quit goes through only after it turns false.
    bool pending = false;
};

TEST_F(SaveMoments, QuittingWaitsForTheSavesUnderWayAndASecondRequestWaitsToo) {
    session.emplace(folder.Path(), "SlowCloudBackend", "", [](platform::AssetDatabase& assets) {
        assets.Add<SlowCloudBackend>("SlowCloudBackend");
    });
    session->Launch();
    auto& application = session->engine.GetApplication();
    // A cast to a reference throws std::bad_cast if another backend is in use, so no null check is
    // needed.
    auto& slow = dynamic_cast<SlowCloudBackend&>(*session->backend);
    slow.pending = true;

    EXPECT_FALSE(application.Quit());
    EXPECT_TRUE(folder.Has("GameData.json")) << "the device files are written at once";
    session->Step(10);
    EXPECT_FALSE(application.Quit()) << "a second request while the save runs does not cut it short";
    session->Step(10);
    EXPECT_FALSE(application.IsQuitting());

    slow.pending = false;
    // No new request is made: the first one completes by itself once nothing is pending.
    session->Step(3);
    EXPECT_TRUE(application.IsQuitting());
    // The second request joined the save under way and did not start another.
    EXPECT_EQ(Count(log, "Trying to save while quitting"), 1);
}

TEST_F(SaveMoments, EnteringTheResultsSavesAtTheEndOfThatFrame) {
    session.emplace(folder.Path());
    session->Launch();
    session->classic->HiScore = 9;
    session->game->GameState.SetValue(GameStateType::Results);
    EXPECT_FALSE(folder.Has("GameData.json")) << "not before every handler of the results has run";
    session->Step();
    EXPECT_NE(folder.Read("GameData.json").find("\"HiScore\": 9"), std::string::npos);
    EXPECT_TRUE(folder.Has("SettingsData.json"));
}

TEST_F(SaveMoments, APauseBeforeTheFirstFrameLeavesTheFilesAsTheyAre) {
    session.emplace(folder.Path());
    session->Launch();
    session->classic->HiScore = 21;
    session->game->GameState.SetValue(GameStateType::Results);
    session->Step();
    const auto saved = folder.Read("GameData.json");
    ASSERT_NE(saved.find("\"HiScore\": 21"), std::string::npos);
    session.reset();

    // Enabled but not yet started, as the page's first frame is still to come.
    session.emplace(folder.Path());
    // Added by hand instead of through Launch, so that the pause arrives before the component's
    // first frame.
    session->engine.CreateObject("GameSerializationController").AddComponent<GameSerializationController>();
    auto& application = session->engine.GetApplication();
    // The controller has not loaded the file yet, so saving now would put starting values over the
    // 21.
    application.NotifyPause(true);
    application.NotifyPause(false);
    EXPECT_EQ(folder.Read("GameData.json"), saved);
    session->Step();
    // The first frame still loads the file, so the skipped save has not cost the player the
    // hi-score.
    EXPECT_EQ(session->classic->HiScore, 21);
}

} // namespace
} // namespace zeroin::testing
