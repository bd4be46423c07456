/*
 * Declares the node of the scene tree, which owns its components but holds its parent and children
 * as plain pointers without ownership. Whether it is effectively active depends on its own flags
 * and those of its ancestors, so changes go through SetActive and SetParent, which refresh the
 * branch below. Marking an object destroyed is left to Engine, a friend of the class.
 */
#pragma once

#include "platform/engine/Component.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::platform {

class Engine;

// A named object of the scene with a tag, a parent, children and components. Created and destroyed
// through the engine.
class SceneObject {
public:
    SceneObject(Engine& engine, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    // Unique for the whole run, so a destroyed object is never mistaken for a later one.
    std::uint64_t Id() const { return id; }
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }

    // The object's own flag alone: it can be true while an inactive parent makes
    // IsActiveInHierarchy false.
    bool IsActiveSelf() const { return active; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool value);

    SceneObject* Parent() const { return parent; }
    void SetParent(SceneObject* newParent);
    // Refers to the live list, which SetParent on a child changes, so copy it before reparenting
    // in a loop.
    const std::vector<SceneObject*>& Children() const { return children; }

    bool IsDestroyed() const { return destroyed; }
    bool KeepsAcrossLoads() const { return keepAcrossLoads; }

    template <typename T, typename... Args> T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before the move empties the pointer; the component itself stays at the same
        // address.
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <typename T> T* GetComponent() const {
        for (const auto& c : components) {
            // The cast also matches classes derived from T, and the earliest attached match wins.
            if (auto* match = dynamic_cast<T*>(c.get())) {
                return match;
            }
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    Engine& GetEngine() const { return engine; }

private:
    friend class Engine;

    void Attach(std::unique_ptr<Component> component);
    void RefreshActivation();
    void MarkDestroyed();

    Engine& engine;
    std::uint64_t id;
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    bool destroyed = false;
    bool keepAcrossLoads = false;
    SceneObject* parent = nullptr;
    std::vector<SceneObject*> children;
    std::vector<std::unique_ptr<Component>> components;
};

} // namespace zeroin::platform
