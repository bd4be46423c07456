#pragma once

#include "core/CustomMonoBehaviour.hpp"

#include <cstdint>

namespace zeroin::platform {
template <typename T> class SceneFields;
}

namespace zeroin {

class ObjectSetData;

// Copies a set of template objects under its own object at a chosen moment.
class ChildObjectSpawner : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<ChildObjectSpawner>& Fields();

    enum class SpawnWhen : std::int32_t { WhenCreated = 0, WhenStarted = 1, WhenEnabled = 2 };

    ObjectSetData* objectsSet = nullptr;
    SpawnWhen spawnWhen = SpawnWhen::WhenStarted;
    bool isWorldPositionStays = false;

    // Called by whoever creates the component, once its fields are set.
    void OnCreated();

protected:
    void OnEnable() override;
    void Start() override;

private:
    void Spawn();
};

} // namespace zeroin
