#include "platform/ui/RectTransform.hpp"

#include "platform/SceneObject.hpp"

namespace zeroin::platform {

void RectTransform::SetLocalPosition(Vec3 position) {
    local.x = position.x;
    local.y = position.y;
    z = position.z;
}

Rect RectTransform::WorldRect() const {
    Rect world = local;
    for (const SceneObject* up = Owner().Parent(); up != nullptr; up = up->Parent()) {
        if (const auto* parent = up->GetComponent<RectTransform>()) {
            const Rect origin = parent->WorldRect();
            world.x += origin.x;
            world.y += origin.y;
            break;
        }
    }
    return world;
}

} // namespace zeroin::platform
