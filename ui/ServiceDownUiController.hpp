#pragma once

#include "core/CustomMonoBehaviour.hpp"

namespace zeroin::platform {
template <typename T> class SceneFields;
class SceneObject;
} // namespace zeroin::platform

namespace zeroin {

// Shows a notice while the game-backend service cannot be reached, so that a control it turns off
// says why.
class ServiceDownUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<ServiceDownUiController>& Fields();

    platform::SceneObject* notice = nullptr;

protected:
    void Update() override;
};

} // namespace zeroin
