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
    // Moves the focus to the next text field of the controls below, in drawing order; a frame shown goes
    // with it.
    static void FocusNext();

    // Keyboard and gamepad play. One control at a time is framed (none until a direction is pressed; a tap
    // drops the frame). Controls are the buttons that act (they have a click to run) and the text fields,
    // and only those the player sees: inside the modal element shown last when there is one, and not
    // covered where a tap would land on them.
    static SceneObject* Selected();
    // Frames the nearest control in the direction (x right, y down), or the first in reading order when
    // none is framed. Nothing changes when there is none that way. A framed text field takes the keyboard.
    static void Move(Vec2 direction);
    // Presses the framed control as a tap on it would. Returns whether there was one.
    static bool Activate();
    // Called once a frame, before drawing: keeps the frame on what is shown. When a screen or sheet comes
    // over the framed control, the frame moves to the new one's first control and comes back to that
    // control when it shows again; a framed control that goes away hands the frame to the nearest one.
    // A sheet with text fields gives the first one the keyboard.
    static void Follow();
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
