// The real `zeroin-sim` program: its command line, the start-up faults it shares with the game, and what a
// kill in the middle of a save leaves for the next start.
#include "protocol/PlayRecordFormat.hpp"
#include "rules/Replay.hpp"
#include "tests/frontend/GameProcess.hpp"
#include "tests/support/GameSession.hpp"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

namespace zeroin::testing {
namespace {

using nlohmann::json;

// What a case may break before the start: the test's copy of the assets, its folder, the environment.
struct Setup {
    std::filesystem::path assets;
    std::filesystem::path home;
    GameProcess::Environment& environment;
};

void EditData(const Setup& setup, const std::string& file, const std::function<void(json&)>& edit) {
    const auto path = setup.assets / "data" / file;
    std::ifstream in(path);
    auto document = json::parse(in);
    edit(document);
    std::ofstream(path) << document.dump(2);
}

class SimulatorProgram : public ::testing::Test {
protected:
    // The simulator on the test's copy of the assets, its saves under the test's folder.
    GameProcess Start(const std::vector<std::string>& arguments, GameProcess::Environment extra = {}) const {
        GameProcess::Environment environment{{"XDG_DATA_HOME", home.Path().string()},
                                             {"ZEROIN_ASSETS_DIR", assets.Path().string()}};
        for (auto& [name, value] : extra) {
            environment[name] = value;
        }
        return {
            environment, home.Path() / "out.txt", {ZEROIN_SIM_BINARY, arguments, home.Path() / "err.txt"}};
    }

    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(saves)) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
                found.push_back(entry.path().filename().string());
            }
        }
        return found;
    }

    TempFolder home;
    const std::filesystem::path saves = home.Path() / "zeroin";
    const TestAssets assets{home.Path() / "assets", UnusedLoopbackAddress()};
};

struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(const Setup&)> prepare;
    int status;
    const char* output;
    const char* error;
};

class SimulatorCommand : public SimulatorProgram, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SimulatorCommand, AnswersWithItsStatusAndMessage) {
    const auto& c = GetParam();
    GameProcess::Environment environment;
    if (c.prepare) {
        c.prepare({assets.Path(), home.Path(), environment});
    }
    auto program = Start(c.arguments, environment);
    EXPECT_EQ(program.WaitForExit(), c.status) << program.Log() << program.ErrorLog();
    const auto output = program.Log();
    const auto error = program.ErrorLog();
    if (*c.output != '\0') {
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    } else {
        EXPECT_EQ(output, "") << "nothing is played";
    }
    if (*c.error != '\0') {
        EXPECT_TRUE(error.starts_with("zeroin-sim: ")) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    } else {
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(error.find("Sanitizer"), std::string::npos) << error;
    EXPECT_EQ(error.find("runtime error"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatorCommand,
    ::testing::Values(
        CommandCase{"Help", {"--help"}, {}, 0, "Usage: zeroin-sim", ""},
        CommandCase{"ShortHelp", {"-h"}, {}, 0, "--plays N", ""},
        CommandCase{"UnknownOption", {"--bogus"}, {}, 2, "", "unknown option \"--bogus\""},
        CommandCase{"UnknownOptionWithAValue", {"--bogus=1"}, {}, 2, "", "unknown option \"--bogus\""},
        CommandCase{"StrayArgument", {"--plays", "1", "Classic"}, {}, 2, "", "unknown argument \"Classic\""},
        CommandCase{"MissingValue", {"--mode"}, {}, 2, "", "missing value after --mode"},
        CommandCase{"RecordFileCannotBeOpened",
                    {"--plays=1", "--record=/nonexistent/folder/plays.jsonl"},
                    {},
                    2,
                    "",
                    "--record: cannot open \"/nonexistent/folder/plays.jsonl\""},
        CommandCase{"ValueOfAFlag", {"--online=yes"}, {}, 2, "", "--online takes no value"},
        CommandCase{"NotANumber", {"--plays=two"}, {}, 2, "", "--plays needs a whole number, not \"two\""},
        CommandCase{"UnknownMode",
                    {"--mode=Nonsense"},
                    {},
                    2,
                    "",
                    "no game mode is named \"Nonsense\"; the modes are Classic, Survival"},
        CommandCase{"NoRegistryConfiguration",
                    {"--plays=1"},
                    [](const Setup& setup) {
                        std::filesystem::remove(setup.assets / "data" / "SingletonConfig.json");
                    },
                    1,
                    "",
                    "data/SingletonConfig.json: the registry configuration"},
        CommandCase{"NoModesConfigured",
                    {"--plays=1"},
                    [](const Setup& setup) {
                        EditData(setup, "SettingsData.json",
                                 [](json& d) { d["fields"]["GameModes"] = json::array(); });
                    },
                    1,
                    "",
                    "GameModes: at least one game mode is needed"},
        CommandCase{"NoSaveFolder",
                    {"--plays=1"},
                    [](const Setup& setup) {
                        // A file where the data folder's parent should be.
                        std::ofstream(setup.home / "file") << "x";
                        setup.environment["XDG_DATA_HOME"] = (setup.home / "file").string();
                    },
                    1,
                    "",
                    "cannot create the data folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorProgram, AValueAfterAnEqualsSignPlaysAsOneAfterASpace) {
    std::vector<std::string> outputs;
    for (const auto& arguments :
         {std::vector<std::string>{"--plays=2", "--mode=Survival", "--seed=11"},
          std::vector<std::string>{"--plays", "2", "--mode", "Survival", "--seed", "11"}}) {
        std::filesystem::remove_all(saves);
        auto program = Start(arguments);
        ASSERT_EQ(program.WaitForExit(), 0) << program.ErrorLog();
        outputs.push_back(program.Log());
    }
    EXPECT_NE(outputs[0].find("mode=Survival play=2"), std::string::npos) << outputs[0];
    EXPECT_EQ(outputs[0].find("mode=Classic"), std::string::npos) << outputs[0];
    EXPECT_EQ(outputs[0], outputs[1]);
}

// Killed at random instants of its stream of saves, the simulator leaves the odd temporary file behind;
// the next start removes them, and a run that ends normally leaves none.
TEST_F(SimulatorProgram, TheStartAfterAKillMidSaveRemovesTheTemporaryFilesItLeft) {
    std::mt19937 random(20270102);
    std::uniform_int_distribution<int> delayMilliseconds(0, 40);
    std::vector<std::string> left;
    // About one kill in three lands between a temporary file's creation and its rename.
    for (int run = 0; run < 60 && left.empty(); ++run) {
        auto program = Start({"--plays=100000", "--verbose"});
        ASSERT_TRUE(program.WaitForLog("File saved:")) << program.ErrorLog();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds(random)));
        program.Signal(SIGKILL);
        ASSERT_EQ(program.WaitForExit(), 128 + SIGKILL) << program.ErrorLog();
        left = TemporaryFiles();
    }
    ASSERT_FALSE(left.empty()) << "no kill landed in the middle of a save";

    auto next = Start({"--plays=1", "--mode=Classic", "--verbose"});
    ASSERT_EQ(next.WaitForExit(), 0) << next.ErrorLog();
    EXPECT_NE(next.ErrorLog().find("Removed 1 temporary files of interrupted saves"), std::string::npos)
        << next.ErrorLog();
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{}) << left.front();
    std::ifstream in(saves / "GameData.json");
    EXPECT_TRUE(json::accept(in)) << "the last whole save stands";
}

// Every play's record, a line apiece, appended to what the file holds: each one replays by the server's
// rules to the score the simulator printed for that play.
TEST_F(SimulatorProgram, RecordsEveryPlayAsALineThatReplaysToItsScore) {
    const auto file = home.Path() / "plays.jsonl";
    std::vector<int> printed;
    for (const auto* seed : {"--seed=11", "--seed=12"}) {
        auto program = Start({"--plays=2", seed, "--record", file.string()});
        ASSERT_EQ(program.WaitForExit(), 0) << program.ErrorLog();
        std::istringstream lines(program.Log());
        for (std::string line; std::getline(lines, line);) {
            if (const auto at = line.find(" score="); line.starts_with("mode=") && at != std::string::npos) {
                printed.push_back(std::stoi(line.substr(at + 7)));
            }
        }
    }
    ASSERT_EQ(printed.size(), 8U) << "two plays of each of the two modes, twice";
    std::ifstream in(file);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        ASSERT_LT(count, printed.size()) << line;
        const auto read = protocol::ReadPlayRecordText(line);
        ASSERT_TRUE(read.record.has_value()) << read.error << ": " << line;
        EXPECT_TRUE(read.record->offline);
        const auto replay = rules::Replay(*read.record, {});
        EXPECT_TRUE(replay.Verified()) << replay.message;
        EXPECT_EQ(replay.score, printed[count]) << line;
    }
    EXPECT_EQ(count, printed.size());
}

} // namespace
} // namespace zeroin::testing
