#include "platform/ui/UiInput.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"

#include <gtest/gtest.h>
#include <tuple>

namespace zeroin::testing {
namespace {

class UiInputTest : public ::testing::Test {
protected:
    // The listener keeps a reference to the counter, so the counter must live as long as the
    // button can be clicked. Counters local to a test body satisfy this if no click follows the
    // body.
    platform::Button& AddButton(const std::string& name, platform::Rect rect, int& clicks) {
        auto& object = engine.CreateObject(name);
        object.AddComponent<platform::RectTransform>(rect);
        auto& button = object.AddComponent<platform::Button>();
        button.OnClick.AddListener([&clicks] { ++clicks; });
        return button;
    }

    platform::Engine engine;
};

TEST_F(UiInputTest, TheTopmostButtonThatAcceptsInputGetsTheTap) {
    int below = 0;
    int above = 0;
    AddButton("Below", {0, 0, 100, 100}, below);
    auto& top = AddButton("Above", {0, 0, 50, 50}, above);
    // Both buttons contain this point, and the one created later wins. The point 80, 80 lies
    // outside the smaller button and reaches the one below.
    platform::UiInput::Tap({10, 10});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    platform::UiInput::Tap({80, 80});
    EXPECT_EQ(below, 1);

    top.SetInteractable(false);
    platform::UiInput::Tap({10, 10});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1) << "a greyed-out button still covers what lies below";
}

TEST_F(UiInputTest, ATapThatClicksPlaysTheButtonsSoundAndARefusedOneDoesNot) {
    auto recording = std::make_unique<platform::RecordingAudio>();
    // The plain pointer is taken before ownership moves to the engine, as the unique pointer is
    // empty afterwards.
    auto* audio = recording.get();
    engine.SetAudio(std::move(recording));
    int clicks = 0;
    auto& button = AddButton("Menu", {0, 0, 50, 50}, clicks);
    button.SetClickSound("ButtonClick");
    platform::UiInput::Tap({10, 10});
    button.SetInteractable(false);
    platform::UiInput::Tap({10, 10});
    button.Click(true);
    // The first tap and the forced click count; the tap on the disabled button does not. Only the
    // tap made a sound, so a forced click is silent.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(audio->Played(), std::vector<std::string>{"ButtonClick"});
}

TEST_F(UiInputTest, HiddenElementsAndClosedCanvasGroupsTakeNoTaps) {
    int clicks = 0;
    auto& panel = engine.CreateObject("Panel");
    panel.AddComponent<platform::RectTransform>();
    auto& element = panel.AddComponent<platform::UiElement>("Panel", "Screen", true);
    auto& group = panel.AddComponent<platform::CanvasGroup>();
    auto& button = AddButton("Button", {0, 0, 100, 100}, clicks);
    // The button sits inside the panel, so the panel's element and canvas group decide whether it
    // takes input.
    button.Owner().SetParent(&panel);

    // An animated hide: no frame has run yet, but input is refused from the moment hiding begins.
    element.Hide(false);
    platform::UiInput::Tap({10, 10});
    EXPECT_EQ(clicks, 0) << "already fading out";
    element.Show(true);
    group.SetInteractable(false);
    // A plain Click respects the closed group just as a tap does.
    button.Click();
    EXPECT_EQ(clicks, 0);
    button.Click(true);
    EXPECT_EQ(clicks, 1) << "a forced click runs anyway";
}

TEST_F(UiInputTest, BackPressesTheBackButtonOfTheScreenShownLast) {
    int first = 0;
    int second = 0;
    for (auto [name, count] : {std::pair{"First", &first}, std::pair{"Second", &second}}) {
        auto& screen = engine.CreateObject(name);
        screen.AddComponent<platform::RectTransform>();
        screen.AddComponent<platform::UiElement>(name, "Screen", false);
        auto& back = AddButton(std::string(name) + "Back", {0, 0, 10, 10}, *count);
        back.SetBackButton(true);
        back.Owner().SetParent(&screen);
    }
    EXPECT_FALSE(platform::UiInput::Back()) << "no screen is shown";
    // Shown in the reverse of the creation order, so the result proves that the order of showing
    // decides and not the order of creation.
    engine.Find("Second")->GetComponent<platform::UiElement>()->Show(true);
    engine.Find("First")->GetComponent<platform::UiElement>()->Show(true);
    EXPECT_TRUE(platform::UiInput::Back());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// Two buttons and one with no click (it only looks like a button), then a sheet that blocks taps over them.
TEST_F(UiInputTest, TheFrameStaysOnTheSheetOnTopAndComesBackWhenItCloses) {
    int left = 0;
    int right = 0;
    int ok = 0;
    auto& a = AddButton("Left", {0, 0, 50, 50}, left);
    auto& b = AddButton("Right", {60, 0, 50, 50}, right);
    auto& decor = engine.CreateObject("Decor");
    decor.AddComponent<platform::RectTransform>(platform::Rect{0, 60, 50, 50});
    decor.AddComponent<platform::Button>();
    auto& sheet = engine.CreateObject("Sheet");
    sheet.AddComponent<platform::RectTransform>(platform::Rect{0, 0, 200, 200});
    auto& element = sheet.AddComponent<platform::UiElement>("Sheet", "Panel", false);
    sheet.AddComponent<platform::UiImage>().SetBlocksInput(true);
    auto& confirm = AddButton("Confirm", {10, 100, 50, 50}, ok);
    confirm.Owner().SetParent(&sheet);

    platform::UiInput::Move({0, 1});
    EXPECT_EQ(platform::UiInput::Selected(), &a.Owner()) << "the first in reading order";
    platform::UiInput::Move({0, 1});
    EXPECT_EQ(platform::UiInput::Selected(), &a.Owner()) << "a button with nothing to run is skipped";
    platform::UiInput::Move({1, 0});
    ASSERT_EQ(platform::UiInput::Selected(), &b.Owner());
    platform::UiInput::Follow();

    element.Show(false);
    platform::UiInput::Follow();
    EXPECT_EQ(platform::UiInput::Selected(), &confirm.Owner()) << "still fading in, the sheet covers already";
    for (const auto way : {platform::Vec2{-1, 0}, platform::Vec2{0, -1}, platform::Vec2{1, 0}}) {
        platform::UiInput::Move(way);
        EXPECT_EQ(platform::UiInput::Selected(), &confirm.Owner());
    }
    EXPECT_TRUE(platform::UiInput::Activate());
    EXPECT_EQ(std::tuple(left, right, ok), std::tuple(0, 0, 1));

    element.Hide(true);
    platform::UiInput::Follow();
    EXPECT_EQ(platform::UiInput::Selected(), &b.Owner()) << "back on the control the sheet covered";
}

TEST_F(UiInputTest, TextFieldsTakeTypingWhileFocusedAndMaskPasswords) {
    auto& object = engine.CreateObject("Password");
    object.AddComponent<platform::RectTransform>(platform::Rect{0, 0, 100, 40});
    auto& field = object.AddComponent<platform::InputField>();
    field.SetPassword(true);
    field.SetCharacterLimit(4);
    // No field has the focus yet, so this text is dropped and not kept for later.
    platform::UiInput::Type("lost");
    EXPECT_EQ(field.GetText(), "");
    platform::UiInput::Tap({5, 5});
    // The two escaped bytes form one character, so "p", that character and "ss" make four and
    // reach the limit. Nothing after them is added.
    platform::UiInput::Type("p\xC3\xA4ss\nword");
    EXPECT_EQ(field.GetText(), "p\xC3\xA4ss");
    // One bullet per character, not per byte: the text has five bytes but shows four.
    EXPECT_EQ(field.DisplayText(), "\u2022\u2022\u2022\u2022");
    platform::UiInput::Backspace();
    platform::UiInput::Backspace();
    platform::UiInput::Backspace();
    // Three steps back remove both "s" and the two-byte character as a whole; removing single
    // bytes would leave a broken one behind.
    EXPECT_EQ(field.GetText(), "p");
    // Tapping away from the field takes the focus from it.
    platform::UiInput::Tap({500, 500});
    EXPECT_EQ(platform::UiInput::Focused(), nullptr);
}

} // namespace
} // namespace zeroin::testing
