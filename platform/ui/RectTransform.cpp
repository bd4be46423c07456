/*
 * Turns an object's own offset into a rectangle on the canvas by recursing up the chain of parent
 * rectangles. Nothing is cached, so a moved parent shows in the next query.
 */
#include "platform/ui/RectTransform.hpp"

#include "platform/engine/SceneObject.hpp"
#include "platform/ui/UiCanvas.hpp"

namespace zeroin::platform {

void RectTransform::SetLocalPosition(Vec3 position) {
    local.x = position.x;
    local.y = position.y;
    z = position.z;
}

Rect RectTransform::WorldRect() const {
    const RectTransform* parent = nullptr;
    // Ancestors without a rectangle are passed over; they do not end the chain.
    for (const SceneObject* up = Owner().Parent(); up != nullptr && parent == nullptr; up = up->Parent()) {
        parent = up->GetComponent<RectTransform>();
    }
    if (stretched) {
        return parent != nullptr ? parent->WorldRect() : UiCanvas::VisibleArea();
    }
    Rect world = local;
    if (parent == nullptr) {
        return world;
    }
    const Rect origin = parent->WorldRect();
    world.x += origin.x;
    world.y += origin.y;
    if (!laidOut) {
        return world;
    }
    // With a parent authored 1000 high and now 1200, extraH is 200: Middle moves down by 100,
    // Bottom by 200, and Fill grows by 200.
    const float extraW = origin.w - authoredParent.x;
    const float extraH = origin.h - authoredParent.y;
    world.x += extraW / 2.0F;
    switch (anchor) {
    case Anchor::Top:
        break;
    case Anchor::Middle:
        world.y += extraH / 2.0F;
        break;
    case Anchor::Bottom:
        world.y += extraH;
        break;
    case Anchor::Fill:
        world.h += extraH;
        break;
    }
    return world;
}

} // namespace zeroin::platform
