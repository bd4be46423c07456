#include "ui/ChildObjectSpawner.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/SceneFile.hpp"
#include "ui/ObjectSetData.hpp"

namespace zeroin {

void ChildObjectSpawner::OnCreated() {
    if (spawnWhen == SpawnWhen::WhenCreated) {
        Spawn();
    }
}

void ChildObjectSpawner::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    if (spawnWhen == SpawnWhen::WhenEnabled) {
        Spawn();
    }
}

void ChildObjectSpawner::Start() {
    if (spawnWhen == SpawnWhen::WhenStarted) {
        Spawn();
    }
}

void ChildObjectSpawner::Spawn() {
    auto& engine = platform::EngineContext::Current().RunningEngine();
    for (const auto& node : objectsSet->Objects) {
        // A template's rectangle is its placement on the canvas; the copy keeps it relative to the spawner
        // unless asked to stay where it is on the screen.
        for (auto* copy : platform::SceneFile::Build(engine, node, &Owner(), objectsSet->Name())) {
            auto* rect = copy->GetComponent<platform::RectTransform>();
            const auto* parentRect = Owner().GetComponent<platform::RectTransform>();
            if (isWorldPositionStays && rect != nullptr && parentRect != nullptr) {
                const auto origin = parentRect->WorldRect();
                auto local = rect->Local();
                rect->SetLocal({local.x - origin.x, local.y - origin.y, local.w, local.h});
            }
        }
    }
}

const platform::SceneFields<ChildObjectSpawner>& ChildObjectSpawner::Fields() {
    using C = ChildObjectSpawner;
    static const platform::SceneFields<C> fields{
        {
            platform::Ref("objectsSet", &C::objectsSet),
            platform::Choice("spawnWhen", &C::spawnWhen,
                             {{"WhenCreated", SpawnWhen::WhenCreated},
                              {"WhenStarted", SpawnWhen::WhenStarted},
                              {"WhenEnabled", SpawnWhen::WhenEnabled}}),
            platform::Value("isWorldPositionStays", &C::isWorldPositionStays),
        },
        [](C& spawner, const platform::SceneFile::Refs&) { spawner.OnCreated(); }};
    return fields;
}

} // namespace zeroin
