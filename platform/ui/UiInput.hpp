#pragma once

#include "platform/ui/UiTypes.hpp"

#include <string_view>

namespace zeroin::platform {

class Button;
class InputField;
class SceneObject;

// Input as the screens see it, in reference units: taps, the pointer, the focused text field and the
// back key. The front end feeds it; tests drive it the same way.
class UiInput {
public:
    static Vec2 PointerPosition();
    static void SetPointerPosition(Vec2 point);

    // A tap at the point: it focuses a text field, clicks a button and tells the click handlers of the
    // topmost object that takes taps. A tap elsewhere drops the focus.
    static void Tap(Vec2 point);

    static InputField* Focused();
    static void Focus(InputField* field);
    static void Type(std::string_view text);
    static void Backspace();
    // Moves the focus to the next text field that accepts input, in drawing order.
    static void FocusNext();

    // Keyboard and gamepad play. One button at a time is selected (none until a direction is pressed; a tap
    // drops the selection). The choice is among the buttons that accept input now, inside the modal element
    // shown last when there is one.
    static Button* Selected();
    // Selects the nearest button in the direction (x right, y down), or the first in reading order when
    // none is selected. Nothing changes when there is none that way.
    static void Move(Vec2 direction);
    // Presses the selected button as a tap on it would. Returns whether there was one.
    static bool Activate();
    // Presses the button whose shortcut is the digit, as a tap on it would. Returns whether there was one.
    static bool PressShortcut(int digit);

    // The back-button event: presses the back button of the screen element shown last, if one accepts
    // input now. While a modal element is shown only a back button inside it can be pressed. Returns
    // whether the key was taken (a button pressed, or a modal overlay holding it).
    static bool Back();

private:
    friend class InputField;
    static void Press(SceneObject& hit, Vec2 point);
    static void Forget(const InputField& field);
};

} // namespace zeroin::platform
