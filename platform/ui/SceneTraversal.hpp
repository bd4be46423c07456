#pragma once

#include <vector>

namespace zeroin::platform {

class SceneObject;

// Queries over the scene hierarchy.
class SceneTraversal {
public:
    // Parent first, then its parent, up to the root.
    std::vector<SceneObject*> Ancestors(const SceneObject& object) const;
    // Depth first, each object before its children, children in order.
    std::vector<SceneObject*> Descendants(const SceneObject& object) const;
};

} // namespace zeroin::platform
