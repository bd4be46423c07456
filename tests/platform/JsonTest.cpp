/*
 * Pins down how records become JSON text and come back: exact output, exact numbers, kept defaults
 * and the wording of errors. The record types at the top list their members in a macro, and the
 * tests then send them through writing, reading, filling and parsing, comparing whole strings or
 * single members. Larger sets of cases sit in tables of input and expected text that one test
 * loops over. Expected failures arrive as JsonError, and where the message matters it is searched
 * for a fragment rather than compared whole. The tests share no state, so each can run alone.
 */
#include "platform/data/Json.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeroin::platform {
namespace {

// Without an initializer the optional starts empty, so a fresh record is written with null and
// reading {} leaves it empty.
struct ModeProgress {
    std::optional<int> HiScore;
};
ZEROIN_JSON_RECORD(ModeProgress, HiScore)

struct Progress {
    // A std::map iterates in key order, so "Classic" is written before "Survival" whichever was
    // inserted first.
    std::map<std::string, ModeProgress> GameModes;
    // An optional with a default has three outcomes on reading: a missing member leaves 0, null
    // empties it, and a number replaces it.
    std::optional<int> AccumulatedScore = 0;
    std::optional<int> RuntimeLoseCount = 0;
    std::optional<std::int64_t> DataTimestamp = 0;
    std::optional<bool> IsNewPlayer = true;
};
// The expected texts hold these members in this order under exactly these names, so renaming or
// reordering a member changes the saved text.
ZEROIN_JSON_RECORD(Progress, GameModes, AccumulatedScore, RuntimeLoseCount, DataTimestamp, IsNewPlayer)

struct GameModesInOrder {
    // Keeps the order of the text, where the std::map in Progress would sort the names.
    JsonOrderedMap<ModeProgress> Modes;
};
ZEROIN_JSON_RECORD(GameModesInOrder, Modes)

enum class Level : std::int32_t { Low = 0, High = 2 };

// Shaped like an authored asset: plain fields with constructor defaults, a list and a nested record.
struct Asset {
    std::string Name = "Classic";
    float TimerValue = 60.0f;
    double Weight = 0.1;
    bool Enabled = true;
    Level Difficulty = Level::Low;
    // Unsigned, so its upper half, from 2^63 on, does not fit a signed 64-bit integer on the way
    // through JSON.
    std::uint64_t Seed = 0;
    // Starts with an element, so a test can tell a list that was replaced from one that was
    // appended to.
    std::vector<std::string> Tips{"first"};
    ModeProgress Nested;

private:
    // A member of its own beside the public Enabled; the names differ in more than a prefix only
    // by case, and both appear in the text.
    bool isEnabled = true;
    // Placed inside the class, because the reading and writing code needs access to the private
    // isEnabled.
    ZEROIN_JSON_RECORD_FRIEND(Asset, Name, TimerValue, Weight, Enabled, Difficulty, Seed, Tips, Nested,
                              isEnabled)

public:
    bool IsEnabled() const { return isEnabled; }
};

Progress PlayedProgress() {
    Progress progress;
    progress.GameModes["Classic"].HiScore = 42;
    // The subscript inserts the key even though the value is empty, so "Survival" is written as an
    // object with a null HiScore rather than being left out.
    progress.GameModes["Survival"].HiScore = std::nullopt;
    progress.AccumulatedScore = 1234;
    progress.RuntimeLoseCount = std::nullopt;
    progress.DataTimestamp = 638400000000000000;
    progress.IsNewPlayer = false;
    return progress;
}

// Covers filled and default records in both styles. Any change of spacing, member order or number
// format fails here, since the text is compared byte for byte.
TEST(Json, WritesSaveFileTextExactlyAndRewritesItUnchanged) {
    struct Case {
        Progress record;
        JsonStyle style;
        std::string text;
    };
    const std::vector<Case> cases = {
        {PlayedProgress(), JsonStyle::Indented,
         "{\n"
         "  \"GameModes\": {\n"
         "    \"Classic\": {\n"
         "      \"HiScore\": 42\n"
         "    },\n"
         "    \"Survival\": {\n"
         "      \"HiScore\": null\n"
         "    }\n"
         "  },\n"
         "  \"AccumulatedScore\": 1234,\n"
         "  \"RuntimeLoseCount\": null,\n"
         "  \"DataTimestamp\": 638400000000000000,\n"
         "  \"IsNewPlayer\": false\n"
         "}"},
        {Progress{}, JsonStyle::Indented,
         "{\n"
         "  \"GameModes\": {},\n"
         "  \"AccumulatedScore\": 0,\n"
         "  \"RuntimeLoseCount\": 0,\n"
         "  \"DataTimestamp\": 0,\n"
         "  \"IsNewPlayer\": true\n"
         "}"},
        {PlayedProgress(), JsonStyle::Compact,
         R"({"GameModes":{"Classic":{"HiScore":42},"Survival":{"HiScore":null}},"AccumulatedScore":1234,)"
         R"("RuntimeLoseCount":null,"DataTimestamp":638400000000000000,"IsNewPlayer":false})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToJson(c.record, c.style), c.text);
        // Reading and writing again must give the same text, so a null turned into 0 or a rounded
        // timestamp shows up without comparing records member by member.
        EXPECT_EQ(ToJson(FromJson<Progress>(c.text), c.style), c.text);
    }
}

TEST(Json, AssetFieldsRoundTripIncludingPrivateOnes) {
    Asset asset;
    // Drops the default element so that the empty list is covered too; it is written as [] on one
    // line even in the indented style.
    asset.Tips = {};
    // A whole float keeps its ".0", the enum is written as its underlying number, and the private
    // member comes last, as in the macro's list.
    EXPECT_EQ(ToJson(asset, JsonStyle::Indented), "{\n"
                                                  "  \"Name\": \"Classic\",\n"
                                                  "  \"TimerValue\": 60.0,\n"
                                                  "  \"Weight\": 0.1,\n"
                                                  "  \"Enabled\": true,\n"
                                                  "  \"Difficulty\": 0,\n"
                                                  "  \"Seed\": 0,\n"
                                                  "  \"Tips\": [],\n"
                                                  "  \"Nested\": {\n"
                                                  "    \"HiScore\": null\n"
                                                  "  },\n"
                                                  "  \"isEnabled\": true\n"
                                                  "}");

    // The seed is 2^64 - 1. Passing through a double would round it to 2^64, and a signed 64-bit
    // integer could not hold it, so this shows the unsigned value is read directly.
    const auto read =
        FromJson<Asset>(R"({"Difficulty": 2, "Seed": 18446744073709551615, "isEnabled": false})");
    EXPECT_EQ(read.Difficulty, Level::High);
    EXPECT_EQ(read.Seed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(read.IsEnabled());
}

// Unknown members are skipped at both levels here: "Stars" inside a mode and "Unknown" with its
// own nested content at the top.
TEST(Json, ReadingKeepsDefaultsForMissingMembersAndIgnoresUnknownOnes) {
    const auto progress = FromJson<Progress>(R"({
        "GameModes": {"Classic": {"HiScore": null, "Stars": 3}, "Old": {}},
        "IsNewPlayer": null,
        "Unknown": {"deep": [1, 2, 3]}
    })");
    ASSERT_EQ(progress.GameModes.size(), 2u);
    EXPECT_EQ(progress.GameModes.at("Classic").HiScore, std::nullopt);
    EXPECT_EQ(progress.GameModes.at("Old").HiScore, std::nullopt);
    // These two are absent from the text and keep their default 0, while IsNewPlayer is given as
    // null and loses its default true.
    EXPECT_EQ(progress.AccumulatedScore, 0);
    EXPECT_EQ(progress.DataTimestamp, 0);
    EXPECT_EQ(progress.IsNewPlayer, std::nullopt);
}

// Filling starts from the object passed in, not from a new one: members absent from the JSON keep
// the values set here, so Name stays "Survival" although the constructor default is "Classic".
TEST(Json, FillingAnAssetKeepsWhatItAlreadyHolds) {
    Asset asset;
    asset.Name = "Survival";
    asset.TimerValue = 30.0f;
    FillFromJson(asset, ParseJson(R"({"TimerValue": 12.5, "Tips": ["a", "b"], "Nested": {"HiScore": 7}})"));
    EXPECT_EQ(asset.Name, "Survival");
    EXPECT_EQ(asset.TimerValue, 12.5f);
    // The list is replaced as a whole; the default "first" does not survive in front of the new
    // elements.
    EXPECT_EQ(asset.Tips, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(asset.Nested.HiScore, 7);
    EXPECT_TRUE(asset.Enabled);
}

// The last value is 2^53 + 1, the first positive integer a double cannot hold: a detour through
// floating point would return 9007199254740992. The two limits cover the ends of the signed range.
TEST(Json, SixtyFourBitIntegersAreExact) {
    for (const std::int64_t value :
         {std::int64_t{638400000000000000}, std::numeric_limits<std::int64_t>::max(),
          std::numeric_limits<std::int64_t>::min(), std::int64_t{9007199254740993}}) {
        Progress progress;
        progress.DataTimestamp = value;
        EXPECT_EQ(FromJson<Progress>(ToJson(progress, JsonStyle::Compact)).DataTimestamp, value);
    }
}

// Floats must be printed as floats. Widened to double, 0.1f is about 0.10000000149, and those
// extra digits would end up in the text. Small values such as -1.0e-7f switch to exponent form and
// still have to read back to the same float.
TEST(Json, FloatsAreWrittenInTheirShortestFormAndReadBackExactly) {
    struct Case {
        float value;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{{60.0f, "60.0"},
                                           {2.5f, "2.5"},
                                           {0.1f, "0.1"},
                                           {0.3333333f, "0.3333333"},
                                           {-1.0e-7f, "-1e-07"},
                                           {16777216.0f, "16777216.0"}}) {
        Asset asset;
        asset.TimerValue = c.value;
        const Json json = ToJsonValue(asset);
        EXPECT_EQ(json["TimerValue"].dump(), c.text);
        EXPECT_EQ(FromJson<Asset>(json.dump()).TimerValue, c.value) << c.text;
    }
    // JSON has no spelling for NaN, so writing one has to fail instead of producing text that
    // would read back as something else.
    Asset broken;
    broken.TimerValue = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(ToJson(broken, JsonStyle::Compact), JsonError);
}

// The path joins member names and map keys with dots, so a wrong HiScore under "Classic" is
// reported as GameModes.Classic.HiScore. A fault in the outermost value has no name to give and is
// reported as (top level).
TEST(Json, TextThatDoesNotFitTheRecordThrowsWithTheMemberPath) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The range cases sit just past the limits: -2147483649 is one below the smallest 32-bit int
    // and 9223372036854775808 is 2^63, one above the largest signed 64-bit value. A whole number
    // written as 1e20 counts as a non-integer, so it gets the other message.
    const std::vector<Case> cases = {
        {R"({"GameModes": {"Classic": {"HiScore": 1.5}}})",
         "GameModes.Classic.HiScore: expected an integer, found 1.5"},
        {R"({"AccumulatedScore": "12"})", "AccumulatedScore: expected an integer, found string"},
        {R"({"AccumulatedScore": 1e20})", "AccumulatedScore: expected an integer, found 1e+20"},
        {R"({"AccumulatedScore": 3000000000})", "AccumulatedScore: number out of range: 3000000000"},
        {R"({"AccumulatedScore": -2147483649})", "AccumulatedScore: number out of range: -2147483649"},
        {R"({"DataTimestamp": 9223372036854775808})", "DataTimestamp: number out of range"},
        {R"({"IsNewPlayer": 1})", "IsNewPlayer: expected true or false, found 1"},
        {R"({"GameModes": []})", "GameModes: expected an object, found array"},
        {R"({"GameModes": {"Classic": 5}})", "GameModes.Classic: expected an object, found 5"},
        {"[]", "(top level): expected an object, found array"},
        {"null", "(top level): expected an object, found null"},
        {R"({"GameModes": {)", "not valid JSON"},
        {"", "not valid JSON"},
        {"garbage", "not valid JSON"},
        {R"({"IsNewPlayer": true} trailing)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        try {
            FromJson<Progress>(c.text);
            // Reached only when reading did not throw; without it, text that is wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const JsonError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.text << " gave " << error.what();
        }
    }
}

// A plain field has no empty state, so null is an error here, while the optional members of
// Progress accept it. List elements are named by an index from zero, which makes the second tip
// Tips[1].
TEST(Json, PlainFieldsRejectNullAndListsNameTheBadElement) {
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the check has to be
    // against the field's own type. Likewise -1 must be refused rather than wrap round to 2^64 -
    // 1.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"Enabled": null})", "Enabled: expected true or false, found null"},
        {R"({"Name": null})", "Name: expected a string, found null"},
        {R"({"TimerValue": null})", "TimerValue: expected a number, found null"},
        {R"({"TimerValue": 1e39})", "TimerValue: number out of range"},
        {R"({"Tips": ["a", 2]})", "Tips[1]: expected a string, found 2"},
        {R"({"Seed": -1})", "Seed: number out of range: -1"},
    };
    for (const auto& [text, message] : cases) {
        try {
            FromJson<Asset>(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const JsonError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
                << text << " gave " << error.what();
        }
    }
}

// Here null, with or without whitespace around it, yields no record, whereas FromJson throws for
// the same text. An empty object is still a record, with its defaults, and broken text such as
// "nul" still throws.
TEST(Json, TheLiteralNullMeansNoRecord) {
    EXPECT_EQ(FromJsonOrNull<Progress>("null"), std::nullopt);
    EXPECT_EQ(FromJsonOrNull<Progress>(" null\n"), std::nullopt);
    const auto empty = FromJsonOrNull<Progress>("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->IsNewPlayer, true);
    EXPECT_THROW(FromJsonOrNull<Progress>("nul"), JsonError);
}

// Every fault the text can hold is a JsonError, however the library reports it, and nesting is bounded
// below what a recursive reader, writer or copy can take.
TEST(Json, EveryFaultOfTheTextIsAJsonError) {
    // Builds balanced arrays, so depth is the only thing wrong with the text: two levels give
    // [[]].
    const auto nested = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    // 1e400 is beyond even a double, so it fails while parsing, before any field type is known. In
    // the "Tips" case the enclosing object counts as a level, which takes MaxJsonDepth arrays one
    // over the limit. The byte 0xff can never occur in UTF-8.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"TimerValue": 1e400})", "number overflow"},
        {R"({"TimerValue": -1e400})", "number overflow"},
        {nested(MaxJsonDepth + 1), "nested deeper than 64 levels"},
        {nested(200000), "nested deeper than 64 levels"},
        {R"({"Tips": )" + nested(MaxJsonDepth) + "}", "nested deeper than 64 levels"},
        {"{\"Name\": \"a\xff\"}", "not valid JSON"},
        {"{} {}", "not valid JSON"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseJson(text);
            // Cut to 80 characters because the deepest case is 400000 characters long.
            ADD_FAILURE() << "no error for " << text.substr(0, 80);
        } catch (const JsonError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
                << text.substr(0, 80) << " gave " << error.what();
        }
    }
    // The limit itself is still accepted; only one level more is refused.
    EXPECT_NO_THROW(ParseJson(nested(MaxJsonDepth)));
}

TEST(Json, MembersKeepTheirOrderAndARepeatedNameTakesItsLastValue) {
    // The repeated "b" keeps the place of its first appearance but takes the later value, giving
    // b:3 before a:2.
    const Json json = ParseJson(R"({"b": 1, "a": 2, "b": 3, "c": {"z": 1, "y": 2}})");
    EXPECT_EQ(json.dump(), R"({"b":3,"a":2,"c":{"z":1,"y":2}})");
    GameModesInOrder modes;
    // "Survival" comes first although it sorts after "Classic", so a sorted map would fail the
    // checks on the order.
    FillFromJson(modes, ParseJson(R"({"Modes": {"Survival": {"HiScore": 4}, "Classic": {"HiScore": 7}}})"));
    ASSERT_EQ(modes.Modes.size(), 2U);
    EXPECT_EQ(modes.Modes.begin()->first, "Survival");
    EXPECT_EQ(modes.Modes.find("Classic")->second.HiScore, 7);
    EXPECT_EQ(ToJson(modes, JsonStyle::Compact),
              R"({"Modes":{"Survival":{"HiScore":4},"Classic":{"HiScore":7}}})");
}

TEST(Json, MaskingAMemberLeavesTheRestOfTheTextAsItIs) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\n  \"UserName\": \"ann\",\n  \"Password\": \"se\\\"cret\"\n}",
         "{\n  \"UserName\": \"ann\",\n  \"Password\": \"********\"\n}"},
        // Only the top-level member: a nested one and a value that spells the name stay.
        {R"({"Nested": {"Password": "x"}, "Note": "\"Password\": \"y\""})",
         R"({"Nested": {"Password": "x"}, "Note": "\"Password\": \"y\""})"},
        {R"({"Pass\u0077ord": "x", "Password2": "y"})", R"({"Pass\u0077ord": "********", "Password2": "y"})"},
        {R"({"Password": 5})", R"({"Password": 5})"},
        {R"({"Password": "unterminated)", R"({"Password": "unterminated)"},
        {"not json at all", "not json at all"},
    };
    for (const auto& [text, masked] : cases) {
        EXPECT_EQ(MaskStringMember(text, "Password"), masked) << text;
    }
}

} // namespace
} // namespace zeroin::platform
