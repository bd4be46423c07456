/*
 * Checks how authored JSON files become typed assets that point to one another by name. The
 * fixture registers two small asset types and writes files into a temporary folder; LoadFolder
 * then makes the assets and fills in their fields, and EnableAll runs their enable hook. One test
 * follows good data through to the finished objects, and the other feeds in broken files and
 * expects an AssetError that tells what is wrong. Types have to be registered before a folder that
 * uses them is loaded.
 */
#include "platform/engine/AssetDatabase.hpp"

#include "platform/engine/EngineContext.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zeroin::platform {
namespace {

struct Tool : Asset {
    int Size = 3;
    std::string Label = "default";
    void Load(const AuthoredFields& fields) override {
        // A field missing from the file leaves the member as it was, so the initializers above
        // serve as the defaults.
        fields.Read("Size", Size);
        fields.Read("Label", Label);
    }
};

struct Toolbox : Asset {
    std::vector<Tool*> Tools;
    Tool* Favourite = nullptr;
    // Set only by OnEnable, so a true value proves that EnableAll reached this asset.
    bool enabled = false;
    void Load(const AuthoredFields& fields) override {
        fields.ReadReferences("Tools", Tools);
        fields.ReadReference("Favourite", Favourite);
    }
    void OnEnable() override { enabled = true; }
};

class AssetFolder : public ::testing::Test {
protected:
    // The random number gives each fixture its own folder, so tests running side by side do not
    // load each other's files.
    AssetFolder()
        : folder(std::filesystem::temp_directory_path() /
                 ("zeroin-assets-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(folder / "nested");
        database.RegisterType<Tool>("Tool");
        database.RegisterType<Toolbox>("Toolbox");
    }
    ~AssetFolder() override { std::filesystem::remove_all(folder); }

    // The stream is a temporary: it closes at the end of the statement, so the text is on disk
    // before LoadFolder reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    std::filesystem::path folder;
    AssetDatabase database;
};

TEST_F(AssetFolder, AuthoredValuesReplaceDefaultsAndReferencesResolveByName) {
    // The box comes first in file order: references still resolve, as every asset is made before loading.
    Write("a-box.json", R"({"type": "Toolbox", "name": "Box",
        "fields": {"Tools": ["Big Hammer", "Saw"], "Favourite": "Saw"}})");
    Write("nested/hammer.json", R"({"type": "Tool", "name": "Big Hammer", "fields": {"Size": 9}})");
    Write("saw.json", R"({"type": "Tool", "name": "Saw"})");
    database.LoadFolder(folder);
    database.EnableAll();

    auto* box = database.Find<Toolbox>("Box");
    auto* hammer = database.Find<Tool>("Big Hammer");
    auto* saw = database.Find<Tool>("Saw");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(hammer, nullptr);
    ASSERT_NE(saw, nullptr);
    EXPECT_EQ(hammer->Size, 9);
    EXPECT_EQ(hammer->Label, "default") << "a member missing from the file keeps its default";
    EXPECT_EQ(saw->Size, 3);
    // The pointers come in the order the file lists the names, hammer before saw, and lead to the
    // same objects that Find returns.
    EXPECT_EQ(box->Tools, (std::vector<Tool*>{hammer, saw}));
    EXPECT_EQ(box->Favourite, saw);
    EXPECT_TRUE(box->enabled);
    // The folder holds three assets, but the box is no Tool and is left out of the count.
    EXPECT_EQ(database.LoadAll<Tool>().size(), 2U);
    EXPECT_EQ(&EngineContext::Current().LoadedAssets(), &database);
}

TEST_F(AssetFolder, BadAuthoredDataIsAClearError) {
    // Each case pairs the text of a file with a fragment that the error message must contain, so
    // the rest of the wording is free to change.
    struct Case {
        const char* text;
        const char* expected;
    };
    // A reference can fail in two ways. "Nothing" names no asset, while the box whose Favourite is
    // "B" names itself: that asset exists, but it is a Toolbox where a Tool is needed. The
    // misspelt "Sise" and "field" must be reported too, as skipping them would silently leave
    // defaults in place.
    const std::vector<Case> cases{
        {R"({"type": "Tool", "name": "T", "fields": {"Size": "big"}})", "Size"},
        {R"({"type": "Wrench", "name": "W"})", "unknown asset type"},
        {R"({"type": "Toolbox", "name": "B", "fields": {"Tools": ["Nothing"]}})",
         "no asset named \"Nothing\""},
        {R"({"type": "Toolbox", "name": "B", "fields": {"Favourite": "B"}})", "wrong type"},
        {R"({"name": "No type"})", "needs a \"type\""},
        {R"({"type": "Tool", "name": )", "bad.json"},
        {R"({"type": "Tool", "name": "T", "fields": {"Size": 2, "Sise": 3}})",
         "bad.json: Sise: no such member of Tool"},
        {R"({"type": "Tool", "name": "T", "field": {"Size": 2}})", "\"field\" is not part of an asset file"},
        {R"({"type": "Tool", "name": "T", "fields": [1, 2]})", "\"fields\" must be an object"},
    };
    for (const auto& c : cases) {
        // A new database and an emptied folder for each case keep the assets of one case from
        // changing the outcome of the next.
        AssetDatabase fresh;
        fresh.RegisterType<Tool>("Tool");
        fresh.RegisterType<Toolbox>("Toolbox");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Write("bad.json", c.text);
        try {
            fresh.LoadFolder(folder);
            // Reaching this line means that LoadFolder accepted the bad file.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const AssetError& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace zeroin::platform
