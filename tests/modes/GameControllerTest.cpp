#include "core/GameController.hpp"

#include "../support/GameFixture.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeroin {
namespace {

struct RecordingMode : GameModeScriptable {
    std::vector<std::string>* trace = nullptr;
    void Init() override { trace->push_back(Name() + ".Init"); }
    void DeInit() override { trace->push_back(Name() + ".DeInit"); }
    void Start() override { trace->push_back(Name() + ".Start"); }
    void Update() override { trace->push_back(Name() + ".Update"); }
};

class GameControllerTest : public testing::GameFixture {
protected:
    void SetUp() override {
        a = &assets.Add<RecordingMode>("A");
        b = &assets.Add<RecordingMode>("B");
        a->trace = b->trace = &trace;
        settings->GameModes = {a, b};
        assets.EnableAll();
        engine.CreateObject("GameController").AddComponent<GameController>();
    }

    RecordingMode* a = nullptr;
    RecordingMode* b = nullptr;
    std::vector<std::string> trace;
};

TEST_F(GameControllerTest, StartsTheSelectedModeAndSwitchesOnEveryAssignment) {
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"A.Init", "A.Start", "A.Update"}));

    trace.clear();
    game->GameMode.SetValue(b);
    EXPECT_EQ(trace, (std::vector<std::string>{"A.DeInit", "B.Init", "B.Start"}));

    trace.clear();
    game->GameMode.SetValue(b);
    EXPECT_EQ(trace, (std::vector<std::string>{"B.DeInit", "B.Init", "B.Start"}))
        << "the same mode again deals afresh";

    trace.clear();
    Step();
    EXPECT_EQ(trace, std::vector<std::string>{"B.Update"});
}

TEST_F(GameControllerTest, EmptyModeIsALoggedFailureNotACrash) {
    Step();
    trace.clear();
    EXPECT_THROW(game->GameMode.SetValue(nullptr), std::logic_error);
    Step();
    EXPECT_EQ(trace, std::vector<std::string>{"A.DeInit"}) << "no mode, no per-frame step";
}

} // namespace
} // namespace zeroin
