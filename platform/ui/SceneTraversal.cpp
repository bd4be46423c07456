/*
 * Lists the objects above or below a given one by following parent and child links, leaving out
 * the object itself.
 */
#include "platform/ui/SceneTraversal.hpp"

#include "platform/engine/SceneObject.hpp"

namespace zeroin::platform {

namespace {
// With children B and C, and D under B, the result is B, D, C. A leaf adds nothing.
void Collect(const SceneObject& object, std::vector<SceneObject*>& out) {
    for (auto* child : object.Children()) {
        out.push_back(child);
        Collect(*child, out);
    }
}
} // namespace

std::vector<SceneObject*> SceneTraversal::Ancestors(const SceneObject& object) const {
    std::vector<SceneObject*> out;
    for (auto* up = object.Parent(); up != nullptr; up = up->Parent()) {
        out.push_back(up);
    }
    return out;
}

std::vector<SceneObject*> SceneTraversal::Descendants(const SceneObject& object) const {
    std::vector<SceneObject*> out;
    Collect(object, out);
    return out;
}

} // namespace zeroin::platform
