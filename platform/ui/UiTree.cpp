#include "platform/ui/UiTree.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/PointerClickHandler.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"

#include <algorithm>

namespace zeroin::platform {

namespace {

// Screen point = local point × scale + offset.
struct Transform {
    float scale = 1.0F;
    Vec2 offset;

    Rect Apply(const Rect& r) const {
        return {r.x * scale + offset.x, r.y * scale + offset.y, r.w * scale, r.h * scale};
    }

    // Then scale by s about a centre given in untransformed units.
    Transform ScaledAbout(Vec2 centre, float s) const {
        // The added offset keeps the centre in place. With scale 1, offset 0, centre x 100 and s
        // 0.5, the new offset is 50, and 100 × 0.5 + 50 is 100 again.
        return {scale * s,
                {offset.x + scale * centre.x * (1.0F - s), offset.y + scale * centre.y * (1.0F - s)}};
    }
};

// Applies the object's own animation and fade to what its parent passed down.
void Descend(const SceneObject& object, Transform& transform, float& alpha) {
    const auto* rect = object.GetComponent<RectTransform>();
    for (const auto& component : object.Components()) {
        if (const auto* element = dynamic_cast<const UiElement*>(component.get())) {
            alpha *= element->Presence();
            if (rect != nullptr) {
                // The centre comes from WorldRect before any transform, as ScaledAbout expects;
                // the parents' scaling is already in transform.
                transform = transform.ScaledAbout(rect->WorldRect().Center(), element->Scale());
            }
        } else if (const auto* group = dynamic_cast<const CanvasGroup*>(component.get())) {
            alpha *= group->Alpha();
        }
    }
}

// A pressed button shrinks a little while the press is drawn.
constexpr float PressedScale = 0.94F;

// Walk takes this by value, like the transform and alpha, so a button's state reaches its
// descendants but not its siblings.
struct ButtonLook {
    bool disabled = false;
    float pressed = 0.0F;
};

void Walk(SceneObject& object, Transform transform, float alpha, ButtonLook look,
          std::vector<UiTree::Node>& nodes) {
    if (!object.IsActiveSelf()) {
        return;
    }
    Descend(object, transform, alpha);
    // Alpha is a product down the tree, so once it is zero no child can be seen and the whole
    // branch is left out.
    if (alpha <= 0.0F) {
        return;
    }
    const auto* rect = object.GetComponent<RectTransform>();
    if (const auto* button = object.GetComponent<Button>()) {
        look.disabled = look.disabled || !button->LooksEnabled();
        look.pressed =
            std::max(look.pressed, button->Pressed(EngineContext::Current().RunningEngine().Time()));
        if (rect != nullptr && look.pressed > 0.0F) {
            // The shrink follows the press: at 0.5 the scale is 1 - 0.06 × 0.5 = 0.97. The
            // children get the same transform and shrink with the button.
            transform = transform.ScaledAbout(rect->WorldRect().Center(),
                                              1.0F - (1.0F - PressedScale) * look.pressed);
        }
    }
    // An object without a rectangle gets no node, yet its children are still walked with what it
    // passes down.
    if (rect != nullptr) {
        nodes.push_back({&object, transform.Apply(rect->WorldRect()), alpha, look.disabled, look.pressed});
    }
    for (auto* child : object.Children()) {
        Walk(*child, transform, alpha, look, nodes);
    }
}

bool TakesTaps(const SceneObject& object) {
    for (const auto& component : object.Components()) {
        const auto* c = component.get();
        if (dynamic_cast<const Button*>(c) != nullptr || dynamic_cast<const InputField*>(c) != nullptr ||
            dynamic_cast<const PointerClickHandler*>(c) != nullptr) {
            return true;
        }
        if (const auto* image = dynamic_cast<const UiImage*>(c); image != nullptr && image->BlocksInput()) {
            return true;
        }
    }
    return false;
}
void WalkAtRest(SceneObject& object, std::vector<UiTree::Node>& nodes) {
    const auto* element = object.GetComponent<UiElement>();
    const auto* group = object.GetComponent<CanvasGroup>();
    if (!object.IsActiveSelf() || (element != nullptr && !element->IsVisible()) ||
        (group != nullptr && !group->IsInteractable())) {
        return;
    }
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        nodes.push_back({&object, rect->WorldRect()});
    }
    for (auto* child : object.Children()) {
        WalkAtRest(*child, nodes);
    }
}

} // namespace

std::vector<UiTree::Node> UiTree::CollectAtRest() {
    std::vector<Node> nodes;
    for (auto* object : EngineContext::Current().RunningEngine().Objects()) {
        if (object->Parent() == nullptr) {
            WalkAtRest(*object, nodes);
        }
    }
    return nodes;
}

std::vector<UiTree::Node> UiTree::Collect() {
    std::vector<Node> nodes;
    for (auto* object : EngineContext::Current().RunningEngine().Objects()) {
        if (object->Parent() == nullptr) {
            Walk(*object, {}, 1.0F, {}, nodes);
        }
    }
    return nodes;
}

Rect UiTree::ScreenRect(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        chain.push_back(o);
    }
    Transform transform;
    float alpha = 1.0F;
    // The chain was gathered from the object upwards. It is applied from the root down because
    // each ScaledAbout builds on the transform of the parents. The alpha is needed only to call
    // Descend.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Descend(**it, transform, alpha);
    }
    const auto* rect = object.GetComponent<RectTransform>();
    return rect != nullptr ? transform.Apply(rect->WorldRect()) : Rect{};
}

bool UiTree::AcceptsInput(const SceneObject& object) {
    if (!object.IsActiveInHierarchy()) {
        return false;
    }
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        for (const auto& component : o->Components()) {
            if (const auto* element = dynamic_cast<const UiElement*>(component.get());
                element && (!element->IsVisible() || element->IsHeld())) {
                return false;
            }
            if (const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
                group && !group->IsInteractable()) {
                return false;
            }
        }
    }
    return true;
}

SceneObject* UiTree::HitTest(Vec2 point) {
    return HitTest(Collect(), point);
}

SceneObject* UiTree::HitTest(const std::vector<Node>& nodes, Vec2 point) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (it->rect.Contains(point) && TakesTaps(*it->object) && AcceptsInput(*it->object)) {
            return it->object;
        }
    }
    return nullptr;
}

} // namespace zeroin::platform
