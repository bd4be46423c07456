#pragma once

#include "platform/engine/Routine.hpp"

#include <limits>
#include <memory>
#include <vector>

namespace zeroin::platform {

class SceneObject;

// A behaviour attached to a scene object. The engine calls the hooks; a failure escaping one is logged
// and the frame goes on.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& Owner() const { return *owner; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, on an object that is active with all its ancestors.
    bool IsActiveAndEnabled() const;

    // Runs the routine's first step at once; the routine ends when its host object is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

    // What NextChangeIn answers when nothing changes until something else happens (input, a reply, a
    // routine, another component).
    static constexpr double NoChangeDue = std::numeric_limits<double>::infinity();
    // Seconds of game time until this component's per-frame step next changes something by itself (a
    // timer, an animation): 0 for the next frame. The engine sleeps until the earliest of these while
    // nothing else is due, so a step that polls only what others change answers NoChangeDue.
    virtual double NextChangeIn() const { return NoChangeDue; }

protected:
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}

private:
    friend class SceneObject;
    friend class Engine;

    void RefreshActivation();

    SceneObject* owner = nullptr;
    bool enabled = true;
    bool live = false; // OnEnable has run without a matching OnDisable
    bool started = false;
    bool startQueued = false;
    std::vector<std::shared_ptr<RoutineState>> routines;
};

} // namespace zeroin::platform
