#pragma once

#include "core/CustomMonoBehaviour.hpp"

namespace zeroin::platform {
class SceneObject;
}

namespace zeroin {

// Shows a notice while the game-backend service cannot be reached, so that a control it turns off
// says why.
class ServiceDownUiController : public CustomMonoBehaviour {
public:
    platform::SceneObject* notice = nullptr;

protected:
    void Update() override;
};

} // namespace zeroin
