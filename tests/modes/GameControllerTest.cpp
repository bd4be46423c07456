#include "core/GameController.hpp"

#include "../support/GameFixture.hpp"
#include "core/contracts/AGameSkinScriptable.hpp"
#include "skins/GameSkinController.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeroin {
namespace {

// Stands in for a mode or a skin and logs each callback as "A.Init" and the like. The trace
// pointer has to be set before the first callback, because it is dereferenced unchecked.
template <typename Asset> struct Recording : Asset {
    std::vector<std::string>* trace = nullptr;
    void Init() override { trace->push_back(this->Name() + ".Init"); }
    void DeInit() override { trace->push_back(this->Name() + ".DeInit"); }
    void Start() override { trace->push_back(this->Name() + ".Start"); }
    void Update() override { trace->push_back(this->Name() + ".Update"); }
};

// The game controller and the skin controller drive their selected asset alike.
struct ModeSelection {
    using Controller = GameController;
    using Asset = AGameModeScriptable;
    static MonitoredVariable<Asset*>& Selected(GameData& game) { return game.GameMode; }
    static void Offer(SettingsData& settings, const std::vector<Asset*>& assets) {
        settings.GameModes = assets;
    }
    static constexpr const char* emptyMessage = "GameController: no game mode is selected";
};

struct SkinSelection {
    using Controller = GameSkinController;
    using Asset = AGameSkinScriptable;
    static MonitoredVariable<Asset*>& Selected(GameData& game) { return game.GameSkin; }
    static void Offer(SettingsData& settings, const std::vector<Asset*>& assets) {
        settings.GameSkins = assets;
    }
    static constexpr const char* emptyMessage = "GameSkinController: no skin is selected";
};

template <typename Selection> class SelectionControllerTest : public testing::GameFixture {
protected:
    using Asset = typename Selection::Asset;

    // The order matters: the traces are connected and the offer is made before the assets are
    // enabled and the controller is added. With offerAssets false both assets still exist, but the
    // settings list is empty.
    void Build(bool offerAssets) {
        a = &assets.Add<Recording<Asset>>("A");
        b = &assets.Add<Recording<Asset>>("B");
        a->trace = b->trace = &trace;
        Selection::Offer(*settings, offerAssets ? std::vector<Asset*>{a, b} : std::vector<Asset*>{});
        assets.EnableAll();
        controller = &engine.CreateObject("Controller");
        controller->template AddComponent<typename Selection::Controller>();
    }

    MonitoredVariable<Asset*>& Selected() { return Selection::Selected(*game); }

    platform::SceneObject* controller = nullptr;
    Recording<Asset>* a = nullptr;
    Recording<Asset>* b = nullptr;
    std::vector<std::string> trace;
};

using Selections = ::testing::Types<ModeSelection, SkinSelection>;
TYPED_TEST_SUITE(SelectionControllerTest, Selections);

TYPED_TEST(SelectionControllerTest, StartsTheSelectedAssetAndSwitchesOnEveryAssignment) {
    this->Build(true);
    this->Step();
    // Nothing was selected explicitly, so this also shows that the first offered asset is taken.
    EXPECT_EQ(this->trace, (std::vector<std::string>{"A.Init", "A.Start", "A.Update"}));

    this->trace.clear();
    this->Selected().SetValue(this->b);
    // No frame has passed since the assignment, so the switch happens inside SetValue. Update is
    // absent because it belongs to the next frame.
    EXPECT_EQ(this->trace, (std::vector<std::string>{"A.DeInit", "B.Init", "B.Start"}));

    this->trace.clear();
    this->Selected().SetValue(this->b);
    EXPECT_EQ(this->trace, (std::vector<std::string>{"B.DeInit", "B.Init", "B.Start"}))
        << "the same asset again starts afresh";

    this->trace.clear();
    this->Step();
    EXPECT_EQ(this->trace, std::vector<std::string>{"B.Update"});
}

TYPED_TEST(SelectionControllerTest, AnEmptySelectionIsRefusedByName) {
    this->Build(true);
    this->Step();
    this->trace.clear();
    // The refusal reaches the caller of SetValue as an exception, unlike an empty offer, which
    // fails inside a frame and shows up in the log.
    try {
        this->Selected().SetValue(nullptr);
        FAIL() << "an empty selection was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), TypeParam::emptyMessage);
    }
    this->Step();
    // The trace was cleared before the refused assignment, so this one entry comes from it: the
    // old asset is shut down before the empty selection is rejected, and the following frame adds
    // nothing.
    EXPECT_EQ(this->trace, std::vector<std::string>{"A.DeInit"}) << "no asset, no per-frame step";

    this->trace.clear();
    this->Selected().SetValue(this->a);
    EXPECT_EQ(this->trace, (std::vector<std::string>{"A.Init", "A.Start"}))
        << "the refused selection left nothing to de-initialise twice";
}

// Two frames are stepped but one log entry is expected, so the failed start is not repeated on the
// second frame.
TYPED_TEST(SelectionControllerTest, NothingOfferedFailsTheFirstFrameWithALoggedError) {
    testing::LogCapture log;
    this->Build(false);
    this->Step();
    this->Step();
    EXPECT_TRUE(this->trace.empty());
    ASSERT_EQ(log.entries.size(), 1U);
    EXPECT_EQ(log.entries[0].level, platform::Log::Level::Error);
    // A search rather than an exact comparison, which leaves room for other text around the
    // message.
    EXPECT_NE(log.entries[0].text.find(TypeParam::emptyMessage), std::string::npos) << log.entries[0].text;
}

// While the controller is inactive the selection moves to B, yet A remains the asset that was
// started.
TYPED_TEST(SelectionControllerTest, ADisabledControllerNoLongerFollowsTheSelection) {
    this->Build(true);
    this->Step();
    this->trace.clear();
    this->controller->SetActive(false);
    this->Selected().SetValue(this->b);
    EXPECT_TRUE(this->trace.empty()) << "the active asset stays as it is, not de-initialised";
    this->controller->SetActive(true);
    this->Selected().SetValue(this->b);
    // The trace is not cleared after reactivation, so these entries cover that step too. A is the
    // one de-initialised, although the selection already held B.
    EXPECT_EQ(this->trace, (std::vector<std::string>{"A.DeInit", "B.Init", "B.Start"}));
}

} // namespace
} // namespace zeroin
