// The real `zeroin-sim --online` against the real server, for a player who signed in from the game.
#include "CloudGameFixture.hpp"
#include "tests/frontend/GameProcess.hpp"

#include <string>

namespace zeroin::testing {
namespace {

constexpr const char* Ann = "ann@example.com";

class SimulatorOnline : public CloudGame {};

// The quit's save goes to the cloud too; the simulator waits for its answer as the game does, and the
// cloud copy then holds the run's progress.
TEST_F(SimulatorOnline, QuitsOnceTheCloudSaveIsAnswered) {
    const TempFolder& played = NewFolder();
    const GameSession& game = Launch(played);
    ASSERT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));
    SignIn(Ann, Password, "Ann");
    ASSERT_TRUE(StepUntil([&] { return successes == 1; }));
    session.reset();

    // The simulator keeps its saves in $XDG_DATA_HOME/zeroin: the game's folder, copied there.
    const TempFolder home;
    std::filesystem::copy(played.Path(), home.Path() / "zeroin");
    const TestAssets assets(home.Path() / "assets", Address());
    GameProcess simulator(
        {{"XDG_DATA_HOME", home.Path().string()}, {"ZEROIN_ASSETS_DIR", assets.Path().string()}},
        home.Path() / "out.txt",
        {ZEROIN_SIM_BINARY,
         {"--online", "--plays=1", "--mode=Classic", "--seed=5", "--verbose"},
         home.Path() / "err.txt"});
    ASSERT_EQ(simulator.WaitForExit(), 0) << simulator.ErrorLog();

    const auto output = simulator.Log();
    const auto at = output.rfind("accumulated=");
    ASSERT_NE(at, std::string::npos) << output;
    const int accumulated = std::stoi(output.substr(at + std::string("accumulated=").size()));
    ASSERT_GT(accumulated, 0) << output;
    EXPECT_EQ(CloudCopy(Ann)["AccumulatedScore"], accumulated) << simulator.ErrorLog();
}

} // namespace
} // namespace zeroin::testing
