#include "platform/data/Json.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zeroin::platform {
namespace {

struct Counter : Component {
    Text* label = nullptr;
    // Starts at 1 so that a missing "count" can be told from one read as 0 or 4.
    int count = 1;

    static const SceneFields<Counter>& Fields() {
        static const SceneFields<Counter> fields{Ref("label", &Counter::label),
                                                 Value("count", &Counter::count)};
        return fields;
    }
};

// A component with a field of every kind a table declares.
struct Probe : Component {
    enum class Mode { Slow, Fast };
    struct Pair {
        Text* first = nullptr;
        Text* second = nullptr;
    };

    Text* label = nullptr;
    std::vector<Text*> labels;
    SceneObject* box = nullptr;
    int count = 1;
    Vec3 at;
    Mode mode = Mode::Slow;
    Pair pair;
    std::vector<Pair> pairs;
    Text* note = nullptr;

    static const SceneFields<Pair>& PairFields() {
        static const SceneFields<Pair> fields{Ref("first", &Pair::first), Ref("second", &Pair::second)};
        return fields;
    }
    static const SceneFields<Probe>& Fields() {
        static const SceneFields<Probe> fields{
            Ref("label", &Probe::label),
            RefList("labels", &Probe::labels),
            Ref("box", &Probe::box),
            Value("count", &Probe::count),
            Value("at", &Probe::at),
            Choice("mode", &Probe::mode, {{"slow", Mode::Slow}, {"fast", Mode::Fast}}),
            Record("pair", &Probe::pair, PairFields()),
            Records("pairs", &Probe::pairs, PairFields()),
            Optional(Ref("note", &Probe::note))};
        return fields;
    }
};

// Every field of the probe given, but for the members a case replaces (a null value removes one).
std::string ProbeFields(const Json& changes) {
    auto fields =
        Json::parse(R"({"label": "Root/Label", "labels": ["Root/Label", "Root/Label"], "box": "Root",
        "count": 4, "at": [1, 2, 3], "mode": "fast", "pair": {"first": "Root/Label", "second": "Root/Label"},
        "pairs": [{"first": "Root/Label", "second": "Root/Label"}]})");
    for (const auto& [member, value] : changes.items()) {
        if (value.is_null()) {
            fields.erase(member);
        } else {
            fields[member] = value;
        }
    }
    return fields.dump();
}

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
    SceneFileFields() {
        RegisterSceneComponent<Counter>("TestCounter");
        RegisterSceneComponent<Probe>("Probe");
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

TEST_F(SceneFileFields, ATableWiresEveryKindOfField) {
    ASSERT_EQ(BuildError(Layout("Probe", ProbeFields(Json::object()))), "");
    const auto* probe = SceneFile::Find("Root")->GetComponent<Probe>();
    auto* label = SceneFile::Find("Root/Label")->GetComponent<Text>();
    EXPECT_EQ(probe->label, label);
    EXPECT_EQ(probe->labels, (std::vector<Text*>{label, label}));
    EXPECT_EQ(probe->box, SceneFile::Find("Root"));
    EXPECT_EQ(probe->count, 4);
    EXPECT_EQ(probe->at, (Vec3{1.0F, 2.0F, 3.0F}));
    EXPECT_EQ(probe->mode, Probe::Mode::Fast);
    EXPECT_EQ(probe->pair.second, label);
    ASSERT_EQ(probe->pairs.size(), 1U);
    EXPECT_EQ(probe->pairs[0].first, label);
    EXPECT_EQ(probe->note, nullptr) << "an optional field left out stays unset";
}

TEST_F(SceneFileFields, ATableRefusesAWrongFieldNamingIt) {
    struct Case {
        const char* changes;
        const char* refusal;
    };
    const Case cases[] = {
        {R"({"label": null})", "field \"label\" is missing"},
        {R"({"labl": "Root/Label", "label": null})", "field \"labl\" is read by no code"},
        {R"({"label": "Root"})", "label: \"Root\" lacks the component this field needs"},
        {R"({"label": 3})", "label: needs the path of an object, not 3"},
        {R"({"labels": "Root/Label"})", "labels: needs a list of object paths, not \"Root/Label\""},
        {R"({"labels": ["Root/Label", "Root/Lable"]})", "labels: [1]: no object at \"Root/Lable\""},
        {R"({"box": "Root/Nothing"})", "box: no object at \"Root/Nothing\""},
        {R"({"at": [1, 2]})", "at: is a point [x, y, z]"},
        {R"({"mode": "quick"})", "mode: \"quick\" is not one of slow, fast"},
        {R"({"pair": "Root/Label"})", "pair: needs a record, not \"Root/Label\""},
        {R"({"pair": {"first": "Root/Label"}})", "pair: field \"second\" is missing"},
        {R"({"pairs": [{"first": "Root/Label", "second": "Root/Label", "third": "Root"}]})",
         "pairs: [0]: field \"third\" is read by no code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changes);
        EXPECT_EQ(BuildError(Layout("Probe", ProbeFields(Json::parse(c.changes)))),
                  std::string("screens.json: Root: Probe: ") + c.refusal);
    }
    EXPECT_EQ(BuildError(Layout("Probe", ProbeFields(Json::parse(R"({"count": "four"})"))))
                  .rfind("screens.json: Root: Probe: count: ", 0),
              0U)
        << "a value of the wrong type is refused as the field's";
}

TEST_F(SceneFileFields, LayoutValuesOfTheWrongShapeAreRefusedNamingTheObjectAndTheKey) {
    struct Case {
        const char* label;
        const char* refusal;
    };
    const Case cases[] = {
        {R"("anchor": "fill")", "Root/Label: anchor places a rect, and this object has none"},
        {R"("rect": [0, 0, 10])", "Root/Label: rect is [x, y, width, height]"},
        {R"("rect": [0, 0, 10, "tall"])", "Root/Label: rect: "},
        {R"("text": {"color": "#GG0000"})",
         "Root/Label: text: color is written #RRGGBB or #RRGGBBAA, not \"#GG0000\""},
        {R"("text": {"align": "middle"})",
         "Root/Label: text: align: \"middle\" is not one of left, center, right"},
        {R"("image": {"fill": "radiall"})",
         "Root/Label: image: fill: \"radiall\" is not one of simple, radial"},
        {R"("image": {"slice": [4]})",
         "Root/Label: image: slice is [inset in sprite pixels, border in reference units]"},
        {R"("button": true)", "Root/Label: button: must be an object of layout keys, not true"},
        {R"("children": {"name": "Inner"})", "Root/Label: children is a list of objects"},
        {R"("active": "yes")", "Root/Label: active: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto layout =
            Json::parse(std::string(R"({"name": "Root", "children": [{"name": "Label", )") + c.label + "}]}");
        EXPECT_EQ(BuildError(layout).rfind(std::string("screens.json: ") + c.refusal, 0), 0U)
            << BuildError(layout);
    }
}

} // namespace
} // namespace zeroin::platform
