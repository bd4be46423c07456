/*
 * Works out when a component goes live or stops being live, and passes its routines on to the
 * engine. RefreshActivation compares the wanted state with the current one, so OnEnable and
 * OnDisable run only on a change.
 */
#include "platform/engine/Component.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/SceneObject.hpp"

namespace zeroin::platform {

void Component::SetEnabled(bool value) {
    enabled = value;
    RefreshActivation();
}

bool Component::IsActiveAndEnabled() const {
    return live;
}

void Component::RefreshActivation() {
    const bool shouldLive =
        enabled && owner != nullptr && !owner->IsDestroyed() && owner->IsActiveInHierarchy();
    if (shouldLive && !live) {
        // Set before the hook runs, so that a hook calling SetEnabled sees the new state and does
        // not enter OnEnable twice.
        live = true;
        Engine::Guard("OnEnable", [this] { OnEnable(); });
        // OnEnable may have disabled the component again, in which case no Start is queued.
        if (!started && live) {
            owner->GetEngine().QueueStart(*this);
        }
    } else if (!shouldLive && live) {
        live = false;
        Engine::Guard("OnDisable", [this] { OnDisable(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return owner->GetEngine().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) {
    if (auto state = routine.Lock()) {
        owner->GetEngine().Stop(state);
    }
}

void Component::StopAllRoutines() {
    // Mark all first, so that none is resumed by another's ending while they are torn down.
    auto taken = routines;
    for (auto& state : taken) {
        state->stopRequested = true;
    }
    // Finishing a routine erases it from the component's own list, hence the loop over a copy.
    for (auto& state : taken) {
        owner->GetEngine().Stop(state);
    }
}

} // namespace zeroin::platform
