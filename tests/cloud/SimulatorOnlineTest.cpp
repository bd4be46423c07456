// The real `zeroin-sim --online` against the real server, for a player who signed in from the game.
#include "CloudGameFixture.hpp"
#include "protocol/PlayRecordFormat.hpp"
#include "rules/Replay.hpp"
#include "tests/frontend/GameProcess.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace zeroin::testing {
namespace {

constexpr const char* Ann = "ann@example.com";

class SimulatorOnline : public CloudGame {
protected:
    // Ann signed in from the game; the simulator's home holds that game's saves.
    void SignInAnnInto(const TempFolder& home) {
        const TempFolder& played = NewFolder();
        const GameSession& game = Launch(played);
        ASSERT_TRUE(StepUntil([&] { return game.backend->IsAvailable(); }));
        SignIn(Ann, Password, "Ann");
        ASSERT_TRUE(StepUntil([&] { return successes == 1; }));
        session.reset();
        std::filesystem::copy(played.Path(), home.Path() / "zeroin");
    }
};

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

// The whole path from a shell: the simulator plays online on the service's tickets, writes each play's
// record, and the server, which ranks no score without its play, ranks the best of them.
TEST_F(SimulatorOnline, RecordsThePlaysItSubmitsAndTheServerRanksTheirReplay) {
    StopServer();
    serverArgs = {"--unverified-scores", "refuse"};
    StartServer();
    const TempFolder home;
    SignInAnnInto(home);
    const TestAssets assets(home.Path() / "assets", Address());
    const auto records = home.Path() / "plays.jsonl";
    GameProcess simulator(
        {{"XDG_DATA_HOME", home.Path().string()}, {"ZEROIN_ASSETS_DIR", assets.Path().string()}},
        home.Path() / "out.txt",
        {ZEROIN_SIM_BINARY,
         {"--online", "--plays=3", "--mode=Classic", "--seed=5", "--record", records.string()},
         home.Path() / "err.txt"});
    ASSERT_EQ(simulator.WaitForExit(), 0) << simulator.ErrorLog();

    std::ifstream in(records);
    std::int32_t best = 0;
    int dealtOnline = 0;
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const auto read = protocol::ReadPlayRecordText(line);
        ASSERT_TRUE(read.record.has_value()) << read.error;
        EXPECT_TRUE(rules::Replay(*read.record, {}).Verified()) << line;
        best = std::max(best, read.record->score);
        dealtOnline += read.record->offline ? 0 : 1;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_GE(dealtOnline, 1) << "the plays after the first are dealt from the tickets kept in reserve";
    ASSERT_GT(best, 0);
    const auto top = harness::Top(*client, "LEADERBOARD_CLASSIC", 20);
    ASSERT_EQ(top.json["data"].size(), 1U) << top.body << simulator.ErrorLog();
    EXPECT_EQ(top.json["data"][0]["SCORE"], best);
}

} // namespace
} // namespace zeroin::testing
