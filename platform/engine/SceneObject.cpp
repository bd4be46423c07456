/*
 * Maintains the tree of scene objects and passes changes of activity down it. SetActive and
 * SetParent both end in RefreshActivation, which works out the state from the flags of the object
 * and its ancestors, then updates its components and after them its children. MarkDestroyed flags
 * the object and unlinks it from its parent, but frees nothing.
 */
#include "platform/engine/SceneObject.hpp"

#include "platform/engine/Engine.hpp"

#include <algorithm>

namespace zeroin::platform {

namespace {
std::uint64_t nextId = 0;
} // namespace

SceneObject::SceneObject(Engine& e, std::string n) : engine(e), id(++nextId), name(std::move(n)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::IsActiveInHierarchy() const {
    return active && !destroyed && (parent == nullptr || parent->IsActiveInHierarchy());
}

void SceneObject::SetActive(bool value) {
    if (active == value) {
        return;
    }
    active = value;
    RefreshActivation();
}

void SceneObject::SetParent(SceneObject* newParent) {
    if (parent == newParent) {
        return;
    }
    if (parent != nullptr) {
        std::erase(parent->children, this);
    }
    parent = newParent;
    if (parent != nullptr) {
        parent->children.push_back(this);
    }
    RefreshActivation();
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->owner = this;
    components.push_back(std::move(component));
    components.back()->RefreshActivation();
}

void SceneObject::RefreshActivation() {
    const bool activeNow = IsActiveInHierarchy();
    // An index stays valid if a refresh attaches another component here, where an iterator might
    // not.
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!activeNow) {
            // Deactivating an object ends the routines of its components.
            components[i]->StopAllRoutines();
        }
        components[i]->RefreshActivation();
    }
    // Copied so that a child reparented during its refresh does not disturb the loop.
    const auto snapshot = children;
    for (auto* child : snapshot) {
        child->RefreshActivation();
    }
}

void SceneObject::MarkDestroyed() {
    // Set first, so that IsActiveInHierarchy is already false when the components refresh.
    destroyed = true;
    for (auto& component : components) {
        component->StopAllRoutines();
        component->RefreshActivation();
    }
    if (parent != nullptr) {
        std::erase(parent->children, this);
        parent = nullptr;
    }
}

} // namespace zeroin::platform
