/*
 * Checks that a toggler keeps a screen element, or the input of its canvas group, in step with the
 * game state. Add builds a screen tied to the Results state, and the tests change the state and
 * look at the element and the group. The toggler first acts in the first frame, so a Step is
 * needed after Add; later state changes take effect at once.
 */
#include "ui/UiToggler.hpp"

#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiElement.hpp"
#include "tests/support/GameFixture.hpp"

namespace zeroin::testing {
namespace {

class UiTogglerTest : public GameFixture {
protected:
    UiTogglerTest() { assets.EnableAll(); }

    // The object is activated last, so the toggler has its fields when it is enabled. The element
    // and group pointers refer to the screen added most recently.
    UiToggler& Add(UiToggler::ToggleType type, bool visible) {
        auto& object = engine.CreateObject("Screen");
        object.SetActive(false);
        object.AddComponent<platform::RectTransform>();
        element = &object.AddComponent<platform::UiElement>("Screen", "Screen", visible);
        group = &object.AddComponent<platform::CanvasGroup>();
        auto& toggler = object.AddComponent<UiToggler>();
        toggler.uiElement = element;
        toggler.toggleOnState = GameStateType::Results;
        toggler.toggleType = type;
        toggler.isInstantAction = true;
        object.SetActive(true);
        return toggler;
    }

    platform::UiElement* element = nullptr;
    platform::CanvasGroup* group = nullptr;
};

TEST_F(UiTogglerTest, AnElementFollowsItsStateFromBeforeTheFirstFrame) {
    // Set before the toggler exists, so it must read the current state itself and cannot rely on a
    // change being announced.
    game->GameState.SetValue(GameStateType::Results);
    Add(UiToggler::ToggleType::UIElementActive, false);
    EXPECT_FALSE(element->IsVisible()) << "nothing happens before the first frame";
    Step();
    EXPECT_TRUE(element->IsVisible());
    const auto shownAt = element->ShowOrder();
    // Showing the element again would give it a new place in the show order, so an unchanged
    // number proves that it was not touched.
    game->GameState.SetValue(GameStateType::Results);
    EXPECT_EQ(element->ShowOrder(), shownAt) << "already shown: left alone";
    game->GameState.SetValue(GameStateType::SplashScreen);
    EXPECT_FALSE(element->IsVisible());
    EXPECT_EQ(element->Presence(), 0.0F) << "instant";
}

TEST_F(UiTogglerTest, AnInputTogglerSwitchesOnlyTheCanvasGroup) {
    Add(UiToggler::ToggleType::CanvasGroupInteractable, true);
    Step();
    // The state is not Results at this point, so the first frame already closes the group.
    EXPECT_FALSE(group->IsInteractable());
    game->GameState.SetValue(GameStateType::Results);
    EXPECT_TRUE(group->IsInteractable());
    game->GameState.SetValue(GameStateType::Game);
    EXPECT_FALSE(group->IsInteractable());
    // The element was created visible and stays so through the state changes, since this type
    // leaves it alone.
    EXPECT_TRUE(element->IsVisible());
}

} // namespace
} // namespace zeroin::testing
