#include "platform/engine/Engine.hpp"
#include "platform/ui/Text.hpp"
#include "ui/GameMenuUiController.hpp"
#include "ui/MainMenuUiController.hpp"
#include "ui/PlayAreaUiController.hpp"

#include <gtest/gtest.h>

namespace zeroin::testing {
namespace {

TEST(PlayAreaTimerTest, ShowsMinutesAndSecondsOfTheMillisecondRoundedValue) {
    // The value is rounded to milliseconds before whole seconds are taken: 59.9996 becomes 60.000
    // and shows 01:00, while 9.9994 becomes 9.999 and shows 00:09. Hours are dropped, so 3600
    // shows 00:00. A negative value is cut towards zero, so -0.5 shows 00:00, and -61 carries the
    // sign in both parts.
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {{75.4F, "01:15"},   {59.9996F, "01:00"}, {-0.5F, "00:00"},   {0.0F, "00:00"},
                 {9.9994F, "00:09"}, {600.0F, "10:00"},   {3600.0F, "00:00"}, {-61.0F, "-01:-01"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlayAreaUiController::FormatTimer(c.seconds), c.shown) << c.seconds;
    }
}

TEST(ShareTextTest, FourLinesWithTheHiScoreAndBothStoreLinks) {
    // The second of the four lines is empty, and the last one ends without a line break.
    EXPECT_EQ(GameMenuUiController::ShareText(42, "Classic", "https://play.example", "https://apps.example"),
              "I got 42 on Classic! Think you can beat my score?\n\nPlay Store: https://play.example\n"
              "App Store: https://apps.example");
}

TEST(ShareTextTest, WithoutABestYetItInvitesInsteadOfBoasting) {
    for (const std::int32_t none : {0, -3}) {
        const auto text =
            GameMenuUiController::ShareText(none, "Classic", "https://p.example", "https://a.example");
        EXPECT_EQ(
            text,
            "Play Classic with me! Tap the tiles down to exactly zero.\n\nPlay Store: https://p.example\n"
            "App Store: https://a.example")
            << none;
    }
    EXPECT_EQ(GameMenuUiController::ShareText(1, "Classic", "p", "a").substr(0, 9), "I got 1 o");
}

TEST(ShareTextTest, ADailyPlaySaysItsDateAndScoreThenTheLinks) {
    EXPECT_EQ(
        GameMenuUiController::DailyShareText("2027-01-02", 38, "https://play.example",
                                             "https://apps.example"),
        "Zero In daily 2027-01-02: 38\n\nPlay Store: https://play.example\nApp Store: https://apps.example");
}

} // namespace
} // namespace zeroin::testing

namespace zeroin::testing {
namespace {

TEST(CreditsPagesTest, APageShowsItsShareOfTheNamesAndEmptiesTheRest) {
    platform::Engine engine;
    std::vector<platform::Text*> slots;
    for (int i = 0; i < 5; ++i) {
        slots.push_back(&engine.CreateObject("Slot").AddComponent<platform::Text>());
    }
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (const auto* slot : slots) {
            texts.push_back(slot->GetText());
        }
        return texts;
    };
    const std::vector<std::string> names{"N1", "N2", "N3", "N4",  "N5",  "N6",
                                         "N7", "N8", "N9", "N10", "N11", "N12"};
    // A page is as long as the number of slots, here 5, so page 2 starts at index 10. Of 12 names
    // that leaves N11 and N12; of 10 names it leaves none, which empties the slots instead of
    // failing. The slots are reused between the cases, so a slot that was not cleared would show a
    // name from the case before.
    const struct {
        std::size_t count;
        std::int32_t page;
        std::vector<std::string> expected;
    } cases[] = {
        {12, 0, {"N1", "N2", "N3", "N4", "N5"}},
        {12, 2, {"N11", "N12", "", "", ""}},
        {10, 2, {"", "", "", "", ""}},
        {3, 0, {"N1", "N2", "N3", "", ""}},
        {0, 0, {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> list(names.begin(),
                                            names.begin() + static_cast<std::ptrdiff_t>(c.count));
        MainMenuUiController::ShowNames(list, slots, c.page);
        EXPECT_EQ(shown(), c.expected) << c.count << " names, page " << c.page;
    }
}

// A volume button steps up by a fifth and from the top back to silence; a value between the steps (from
// an edited file) goes to the next step up.
TEST(MainMenuVolume, StepsUpAndWrapsToSilence) {
    const std::pair<std::int32_t, std::int32_t> steps[] = {{0, 20},  {20, 40}, {60, 80},  {80, 100},
                                                           {100, 0}, {33, 40}, {99, 100}, {5, 20}};
    for (const auto& [from, to] : steps) {
        EXPECT_EQ(MainMenuUiController::NextVolume(from), to) << from;
    }
}

} // namespace
} // namespace zeroin::testing
