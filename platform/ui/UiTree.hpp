#pragma once

#include "platform/ui/UiTypes.hpp"

#include <vector>

namespace zeroin::platform {

class SceneObject;

// The screen as drawn: the objects with a rectangle, in drawing order (roots in creation order, each
// parent before its children), placed and faded by the animations of the elements above them, and
// marked with the state of the button they belong to.
class UiTree {
public:
    struct Node {
        SceneObject* object = nullptr;
        Rect rect;
        float alpha = 1.0F;
        // Under a button that looks disabled, and how far under a press.
        bool disabled = false;
        float pressed = 0.0F;
    };

    static std::vector<Node> Collect();
    // What takes input now, in drawing order, where it rests once the animations are over: what is
    // fading in counts in full, what is fading out not at all.
    static std::vector<Node> CollectAtRest();
    // The rectangle where the object is drawn now, in reference units.
    static Rect ScreenRect(const SceneObject& object);
    // Active, on shown elements only, and under no canvas group that refuses input.
    static bool AcceptsInput(const SceneObject& object);
    // The topmost object under the point that takes taps now (a button, a text field, a click handler, or
    // an image that blocks input), or none. What is fading out or refuses input is passed through.
    static SceneObject* HitTest(Vec2 point);
    // The same over nodes collected already.
    static SceneObject* HitTest(const std::vector<Node>& nodes, Vec2 point);
};

} // namespace zeroin::platform
