/*
 * Checks how DefaultUi shows, hides and announces UI elements that live in an engine. The fixture
 * subscribes to the push and pop events and appends the name and category of a raised event to one
 * of two lists. A test builds a small scene with Add, calls DefaultUi, and then compares the
 * visibility of the elements with the recorded events. The lists keep the order of raising, so
 * comparing a whole list also fixes the order in which related elements are handled.
 */
#include "ui/DefaultUi.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiElement.hpp"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::testing {
namespace {

using platform::UiElement;
using Raised = std::vector<std::pair<std::string, std::string>>;

// The handlers capture this and write to the lists, so the fixture has to stay in place while ui
// can raise events. The engine is declared first and is therefore destroyed after ui.
class DefaultUiTest : public ::testing::Test {
protected:
    DefaultUiTest() {
        ui.OnPushUi.Subscribe(Handler<std::string, std::string>::From(
            [this](const std::string& n, const std::string& c) { pushed.emplace_back(n, c); }));
        ui.OnPopUi.Subscribe(Handler<std::string, std::string>::From(
            [this](const std::string& n, const std::string& c) { popped.emplace_back(n, c); }));
    }

    // The parent and the tag are set before the UiElement is added, so the element joins an object
    // that is already in its final place. Names need not be unique: one test adds two identical
    // rows.
    UiElement& Add(const std::string& name, const std::string& category, bool visible,
                   platform::SceneObject* parent = nullptr, const std::string& tag = "Untagged") {
        auto& object = engine.CreateObject(name);
        object.SetParent(parent);
        object.SetTag(tag);
        object.AddComponent<platform::RectTransform>();
        return object.AddComponent<UiElement>(name, category, visible);
    }

    platform::Engine engine;
    DefaultUi ui;
    Raised pushed;
    Raised popped;
};

TEST_F(DefaultUiTest, PushRaisesOncePerElementItShows) {
    Add("Panel", "Screen", true);
    Add("Row", "Part", false);
    Add("Row", "Part", false);
    // Panel is already visible, so pushing it changes nothing and raises nothing.
    ui.PushUi("Panel", "Screen", true);
    EXPECT_TRUE(pushed.empty());
    ui.PushUi("Row", "Part", true);
    EXPECT_EQ(pushed, (Raised{{"Row", "Part"}, {"Row", "Part"}}));
    // An unknown name is no error; the count stays at the two rows.
    ui.PushUi("Nothing", "Here", true);
    EXPECT_EQ(pushed.size(), 2U);
}

TEST_F(DefaultUiTest, ManualControlElementsOutlivePopAndClear) {
    auto& manual = Add("Dialog", "Panel", true, nullptr, "ManualControlUi");
    auto& plain = Add("Menu", "Screen", true);
    // The tag alone makes the difference: the pop names this element exactly, yet it stays visible
    // and no event is raised.
    ui.PopUi("Dialog", "Panel", true);
    EXPECT_TRUE(manual.IsVisible());
    EXPECT_TRUE(popped.empty());
    ui.ClearUi(true);
    EXPECT_TRUE(manual.IsVisible());
    EXPECT_FALSE(plain.IsVisible());
    EXPECT_TRUE(popped.empty()) << "clearing raises nothing, even for what it hides";
}

TEST_F(DefaultUiTest, SetAnimatesTheClearingAndShowsTheNamedOneInstantly) {
    auto& old = Add("Old", "Screen", true);
    auto& fresh = Add("Fresh", "Screen", false);
    ui.SetUi("Fresh", "Screen", true);
    EXPECT_FALSE(old.IsVisible());
    EXPECT_TRUE(old.IsAnimating());
    EXPECT_EQ(fresh.Presence(), 1.0F);
    // Half the duration leaves the old element partly present. The following full step brings the
    // total to one and a half durations, and presence stops at exactly 0.
    engine.Step(UiElement::AnimationSeconds / 2);
    EXPECT_GT(old.Presence(), 0.0F);
    EXPECT_LT(old.Presence(), 1.0F);
    engine.Step(UiElement::AnimationSeconds);
    EXPECT_EQ(old.Presence(), 0.0F);
}

TEST_F(DefaultUiTest, SetHierarchyKeepsTheEnclosingPanelAndHidesTheRest) {
    auto& panel = Add("Panel", "Screen", false);
    auto& button = Add("Button", "Part", false, &panel.Owner());
    auto& other = Add("Other", "Screen", true);
    auto& manual = Add("Manual", "Screen", true, nullptr, "ManualControlUi");
    ui.SetUiHierarchy("Button", "Part", true);
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_TRUE(button.IsVisible());
    EXPECT_FALSE(other.IsVisible());
    EXPECT_TRUE(manual.IsVisible());
    // The enclosing panel is announced before the button inside it, so parents come first when
    // showing.
    EXPECT_EQ(pushed, (Raised{{"Panel", "Screen"}, {"Button", "Part"}}));
}

TEST_F(DefaultUiTest, HierarchyPushShowsAncestorsAndPopHidesDescendants) {
    auto& outer = Add("Outer", "Screen", false);
    auto& middle = Add("Middle", "Panel", false, &outer.Owner());
    auto& inner = Add("Inner", "Part", false, &middle.Owner());
    ui.PushUiHierarchy("Inner", "Part", true);
    EXPECT_TRUE(outer.IsVisible() && middle.IsVisible() && inner.IsVisible());
    ui.PopUiHierarchy("Middle", "Panel", true);
    EXPECT_TRUE(outer.IsVisible());
    EXPECT_FALSE(middle.IsVisible());
    EXPECT_FALSE(inner.IsVisible());
    // Popping runs the other way: Inner is announced before Middle, which contains it. Outer lies
    // above the popped element and is untouched.
    EXPECT_EQ(popped, (Raised{{"Inner", "Part"}, {"Middle", "Panel"}}));
}

TEST_F(DefaultUiTest, GetUiCastsOrFails) {
    Add("Panel", "Screen", true);
    EXPECT_EQ(ui.GetUi<UiElement>("Panel", "Screen").size(), 1U);
    EXPECT_TRUE(ui.GetUi<UiElement>("Missing", "Screen").empty());
    struct Special : UiElement {
        using UiElement::UiElement;
    };
    // The name matches but the stored element is a plain UiElement, so the failed cast throws
    // instead of being left out of the result. A name without a match gives an empty list.
    EXPECT_THROW(ui.GetUi<Special>("Panel", "Screen"), std::bad_cast);
}

} // namespace
} // namespace zeroin::testing
