#include "protocol/PlayRecordFormat.hpp"

#include "RecordedPlays.hpp"
#include "protocol/PlayRecordJson.hpp"

#include <gtest/gtest.h>

namespace zeroin::protocol {
namespace {

TEST(PlayRecordFormat, ARecordReadsBackAsWritten) {
    auto record = testing::PlayWell("Survival", 12, 400, 50, {"Extra Life"});
    record.gameVersion = "0.1.0";
    record.ticket = "t-123";
    const auto text = WritePlayRecordText(record);
    const auto read = ReadPlayRecordText(text);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(read.record->seed, record.seed);
    EXPECT_EQ(read.record->boosters, record.boosters);
    ASSERT_EQ(read.record->taps.size(), record.taps.size());
    EXPECT_EQ(read.record->taps.back().ms, record.taps.back().ms);
    EXPECT_EQ(read.record->ticket, "t-123");
    EXPECT_EQ(WritePlayRecordText(*read.record), text);
}

// The text is written directly, as the JSON document of the record would print it.
TEST(PlayRecordFormat, TheTextIsTheDocumentsText) {
    auto withTicket = testing::PlayWell("Classic", 4021, 300, 1000, {"Extra Time", "Extra Life"});
    withTicket.ticket = "a\"b\\c\u00e9";
    withTicket.gameVersion = "0.1.0-\xc3\xa9";
    auto offline = testing::PlayWell("Survival", 7, 450, 200);
    offline.offline = true;
    for (const auto& record : {withTicket, offline, rules::PlayRecord{}}) {
        EXPECT_EQ(WritePlayRecordText(record), PlayRecordToJson(record).dump());
    }
}

TEST(PlayRecordFormat, MalformedRecordsNameWhatIsWrong) {
    const std::string good =
        R"({"version":1,"mode":"Classic","seed":1,"boosters":[],"taps":[[1,0]],"score":0,"game":"0.1.0"})";
    ASSERT_TRUE(ReadPlayRecordText(good).record);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"[1,2]", "JSON object"},
        {"{", "not JSON"},
        {R"({"version":1,"mode":"Classic","boosters":[],"taps":[],"score":0,"game":""})",
         "\"seed\" is missing"},
        {R"({"version":1,"mode":"Classic","seed":"1","boosters":[],"taps":[],"score":0,"game":""})",
         "\"seed\" is not a whole number"},
        {R"({"version":1,"mode":"Classic","seed":-1,"boosters":[],"taps":[],"score":0,"game":""})",
         "\"seed\" is outside"},
        {R"({"version":1,"mode":"Classic","seed":1,"boosters":[],"taps":[[1]],"score":0,"game":""})",
         "tap 1 is not [place, milliseconds]"},
        {R"({"version":1,"mode":"Classic","seed":1,"boosters":[],"taps":[[1,-5]],"score":0,"game":""})",
         "tap 1 time"},
        {R"({"version":1,"mode":"Classic","seed":1,"boosters":[],"taps":[[1.5,0]],"score":0,"game":""})",
         "tap 1 place"},
        {R"({"version":1,"mode":"Classic","seed":1,"boosters":[],"taps":[],"score":1e3,"game":""})",
         "\"score\" is not a whole number"},
        {R"({"version":1,"mode":"Classic","seed":1,"boosters":[],"taps":[],"score":9223372036854775807,"game":""})",
         "\"score\" is outside"},
        {R"({"version":1,"mode":"Classic","seed":1,"boosters":[],"taps":[],"score":0,"game":"","cheat":1})",
         "\"cheat\" is no member"},
        {R"({"version":1,"mode":"Classic","seed":1,"boosters":[3],"taps":[],"score":0,"game":""})",
         "\"boosters\" is not a string"},
        {R"({"version":1,"mode":"Classic","seed":1,"boosters":[],"taps":[],"score":0,"game":"","offline":1})",
         "\"offline\""},
    };
    for (const auto& [text, error] : cases) {
        const auto read = ReadPlayRecordText(text);
        EXPECT_FALSE(read.record) << text;
        EXPECT_NE(read.error.find(error), std::string::npos) << text << " -> " << read.error;
    }
}

TEST(PlayRecordFormat, OversizedRecordsAreRefusedBeforeTheyAreParsed) {
    const std::string huge(10 * 1024 * 1024, ' ');
    EXPECT_NE(ReadPlayRecordText(huge).error.find("bytes, at most"), std::string::npos);
    std::string manyTaps =
        R"({"version":1,"mode":"Survival","seed":1,"boosters":[],"score":0,"game":"","taps":[)";
    for (std::size_t i = 0; i <= MaxRecordTaps; ++i) {
        manyTaps += (i == 0 ? "" : ",") + std::string("[1,") + std::to_string(i) + "]";
    }
    manyTaps += "]}";
    EXPECT_NE(ReadPlayRecordText(manyTaps).error.find("\"taps\" holds"), std::string::npos);
}

} // namespace
} // namespace zeroin::protocol
