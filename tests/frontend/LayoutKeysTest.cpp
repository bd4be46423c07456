#include "app/GameScene.hpp"
#include "platform/data/Json.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/SceneFile.hpp"
#include "tests/support/GameSession.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>

namespace zeroin::testing {
namespace {

// One fault put into the shipped layout: at an object (by its path) and a JSON pointer inside it, either
// the last member renamed or a value set, and the message that must refuse it, after the file's name.
struct LayoutFault {
    const char* label;
    const char* object;
    const char* pointer;
    bool rename;
    const char* text;
    const char* refusal;
};

void PrintTo(const LayoutFault& fault, std::ostream* out) {
    *out << fault.label;
}

// The layout object at a path such as "Game/Results/Continue".
platform::Json& Node(platform::Json& nodes, const std::string& path) {
    const auto slash = path.find('/');
    const auto name = path.substr(0, slash);
    for (auto& node : nodes) {
        if (node["name"] == name) {
            return slash == std::string::npos ? node : Node(node["children"], path.substr(slash + 1));
        }
    }
    throw std::runtime_error("the shipped layout has no object " + path);
}

void Apply(platform::Json& layout, const LayoutFault& fault) {
    auto& node = Node(layout["objects"], fault.object);
    const platform::Json::json_pointer at(fault.pointer);
    if (fault.rename) {
        auto& parent = node[at.parent_pointer()];
        parent[fault.text] = parent[at.back()];
        parent.erase(at.back());
    } else {
        node[at] = fault.text;
    }
}

class LayoutKeys : public ::testing::TestWithParam<LayoutFault> {
protected:
    LayoutKeys() {
        engine.GetApplication().SetPersistentDataPath(folder.Path() / "data");
        LoadGameAssets(assets, platform::AssetDatabase::DefaultFolder());
        assets.EnableAll();
    }

    // Loads the shipped layout with the fault in it from a folder of its own; the error, or empty.
    std::string LoadWith(const LayoutFault* fault) {
        std::ifstream in(platform::AssetDatabase::DefaultFolder() / "scenes" / "Game.json");
        auto layout = platform::Json::parse(in);
        if (fault != nullptr) {
            Apply(layout, *fault);
        }
        std::filesystem::create_directories(folder.Path() / "scenes");
        std::ofstream(Scene()) << layout.dump(2);
        try {
            LoadGameScreens(engine, folder.Path());
        } catch (const platform::AssetError& error) {
            return error.what();
        }
        return {};
    }

    std::string Scene() const { return (folder.Path() / "scenes" / "Game.json").string(); }

    TempFolder folder;
    platform::Engine engine;
    platform::AssetDatabase assets;
};

TEST_F(LayoutKeys, TheShippedLayoutLoadsFromAnotherFolder) {
    ASSERT_EQ(LoadWith(nullptr), "");
    EXPECT_NE(platform::SceneFile::Find("Game/PlayArea/Tile1/Number"), nullptr);
}

TEST_P(LayoutKeys, AFaultAnywhereStopsTheLoadNamingTheFileTheObjectAndTheKey) {
    EXPECT_EQ(LoadWith(&GetParam()), Scene() + ": " + GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, LayoutKeys,
    ::testing::Values(
        LayoutFault{"LayoutKey", "Game/PlayArea/PlayScrim", "/anchor", true, "anchr",
                    "Game/PlayArea/PlayScrim: key \"anchr\" is read by no code"},
        LayoutFault{"PartKey", "Game/ShareNotice", "/element/modal", true, "modl",
                    "Game/ShareNotice: element: key \"modl\" is read by no code"},
        LayoutFault{"LayoutValue", "Game/Results/Booster1/Name", "/text/overflow", false, "elipsis",
                    "Game/Results/Booster1/Name: text: overflow: \"elipsis\" is not one of wrap, ellipsis"},
        LayoutFault{"ComponentEntryKey", "Game/Results", "/components/0/fields", true, "feilds",
                    "Game/Results: key \"feilds\" is read by no code"},
        LayoutFault{"ControllerField", "Game/Results", "/components/2/fields/scoreText", true, "scoreTxt",
                    "Game/Results: ResultsSummaryUiController: field \"scoreTxt\" is read by no code"},
        LayoutFault{
            "ControllerPath", "Game/Results", "/components/2/fields/scoreText", false, "Game/Results/Scor",
            "Game/Results: ResultsSummaryUiController: scoreText: no object at \"Game/Results/Scor\""},
        LayoutFault{
            "EnumValue", "Game/Results", "/components/0/fields/toggleOnState", false, "Result",
            "Game/Results: UiToggler: toggleOnState: \"Result\" is not one of GameMenu, Game, Results, "
            "MainMenu, Leaderboards, SkinsMenu, Tutorial, SplashScreen, Credits"},
        LayoutFault{"NestedRecordMember", "Game/PlayArea", "/components/0/fields/aimRectangle/Buttn", false,
                    "Game/PlayArea/Target",
                    "Game/PlayArea: PlayAreaUiController: aimRectangle: field \"Buttn\" is read by no code"},
        LayoutFault{
            "RecordInAList", "Game/Results", "/components/1/fields/boosterUis/1/NameText", true, "NameTxt",
            "Game/Results: ResultsUiController: boosterUis: [1]: field \"NameTxt\" is read by no code"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace zeroin::testing
