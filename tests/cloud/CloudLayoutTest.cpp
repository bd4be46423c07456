#include "LiveServer.hpp"
#include "tests/frontend/LayoutWalk.hpp"

#include <chrono>
#include <functional>
#include <thread>

namespace zeroin::testing {
namespace {

// The leaderboards as the real service fills them, on every shape and skin, with the names that are
// hardest to fit: a 32-character one, one in a script the main font lacks, and a seven-digit score.
class CloudLayoutTest : public LiveServer,
                        public LayoutWalk,
                        public ::testing::WithParamInterface<ShapeAndSkin> {
protected:
    CloudLayoutTest() : LayoutWalk(Address(), std::get<0>(GetParam()), std::get<1>(GetParam())) {}

    // Frames with a short real wait between them, so that the replies can arrive.
    bool FramesUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_P(CloudLayoutTest, TheLeaderboardsOfTheServiceReadWell) {
    AddRival("max@example.com", "Maximiliane Alexandra Longfellow", "SUBMITSCORELEADERBOARD_CLASSIC",
             9999999);
    AddRival("hana@example.com", "Hana \u82b1\u5b50", "SUBMITSCORELEADERBOARD_CLASSIC", 800);
    AddRival("ann@example.com", "Ann", "SUBMITSCORELEADERBOARD_CLASSIC", 500);
    StartOnTheSkin();
    Tap("Game/Tutorial/Back");
    Settle();
    Tap("Game/GameMenu/Settings");
    Tap("Game/MainMenu/Account");
    Settle();
    ASSERT_TRUE(
        FramesUntil([&] { return Get<platform::Button>("Game/MainMenu/SignIn/Submit").IsInteractable(); }));
    Tap("Game/MainMenu/SignIn/Email");
    platform::UiInput::Type("ann@example.com");
    Tap("Game/MainMenu/SignIn/Password");
    platform::UiInput::Type(Password);
    Tap("Game/MainMenu/SignIn/Submit");
    // Signed in when the menu says so; the panel then closes with its animation.
    ASSERT_TRUE(FramesUntil(
        [&] { return Get<platform::Text>("Game/MainMenu/Account/Label").GetText() == "SIGN OUT"; }));
    Settle();
    Tap("Game/MainMenu/BackToGame");
    ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    Tap("Game/GameMenu/Leaderboards");
    ASSERT_TRUE(FramesUntil([&] { return Object("Game/Leaderboards/Entries").IsActiveInHierarchy(); }));
    Settle();
    ASSERT_TRUE(Shown("Game/Leaderboards/Entries/Row3"));
    Shot("leaderboards-service");
}

INSTANTIATE_TEST_SUITE_P(Shapes, CloudLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(Shapes), ::testing::Values(0U, 1U, 2U)),
                         ShapeAndSkinName);

} // namespace
} // namespace zeroin::testing
