/*
 * Builds small scene layouts from JSON and checks how component fields reach the code that reads
 * them. Each layout names a registered component type; the build calls that type's function, which
 * adds the component and reads its fields through Refs. A field that was given but not read makes
 * the build fail, unless the function took the raw fields.
 */
#include "platform/data/Json.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zeroin::platform {
namespace {

struct Counter : Component {
    Text* label = nullptr;
    // Starts at 1 so that a missing "count" can be told from one read as 0 or 4.
    int count = 1;
};

// A layout with one object whose component names the text beside it, with the given component fields.
Json Layout(const std::string& type, const std::string& fields) {
    // The component sits on Root while its text is the child Label, so the reference is written as
    // the path "Root/Label".
    return Json::parse(R"({"name": "Root", "children": [{"name": "Label", "text": {"text": "3"}}],
        "components": [{"type": ")" +
                       type + R"(", "fields": )" + fields + "}]}");
}

class SceneFileFields : public ::testing::Test {
protected:
    // Runs before each test, so both types are registered again under the same names every time.
    SceneFileFields() {
        SceneFile::RegisterComponent("TestCounter", [](SceneObject& owner, const SceneFile::Refs& refs) {
            auto& counter = owner.AddComponent<Counter>();
            counter.label = refs.Field<Text>("label");
            // Reads into the existing value, which stays as it is when the field is absent.
            refs.Read("count", counter.count);
        });
        // Reads its fields raw, so it answers for all of them itself.
        SceneFile::RegisterComponent("TestRawCounter", [](SceneObject& owner, const SceneFile::Refs& refs) {
            owner.AddComponent<Counter>().count = refs.Fields().value("count", 0);
        });
    }

    // The build's error message, or empty when it built.
    std::string BuildError(const Json& layout) {
        try {
            SceneFile::Build(engine, layout, nullptr, "screens.json");
        } catch (const AssetError& error) {
            return error.what();
        }
        return {};
    }

    Engine engine;
};

TEST_F(SceneFileFields, ComponentFieldsAreWiredAndAMissingOptionalOneKeepsItsValue) {
    ASSERT_EQ(BuildError(Layout("TestCounter", R"({"label": "Root/Label", "count": 4})")), "");
    ASSERT_EQ(BuildError(Layout("TestCounter", R"({"label": "Root/Label"})")), "");
    std::vector<int> counts;
    // Both builds went into the same engine, so the counters of the two layouts are found
    // together: 4 from the first, the default 1 from the second.
    for (auto* object : engine.Objects()) {
        if (auto* counter = object->GetComponent<Counter>()) {
            EXPECT_NE(counter->label, nullptr);
            counts.push_back(counter->count);
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{4, 1}));
}

TEST_F(SceneFileFields, AFieldNoCodeReadsIsRefusedWithTheFileTheObjectAndTheField) {
    // The misspelt "cuont" is the point: without the refusal, count would silently keep its
    // default.
    const auto error = BuildError(Layout("TestCounter", R"({"label": "Root/Label", "cuont": 4})"));
    EXPECT_EQ(error, "screens.json: Root: TestCounter: field \"cuont\" is read by no code");
    EXPECT_EQ(BuildError(Layout("TestRawCounter", R"({"count": 4, "anything": true})")), "")
        << "a component that reads its raw fields answers for them";
}

} // namespace
} // namespace zeroin::platform
