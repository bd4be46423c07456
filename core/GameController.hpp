#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "platform/engine/Subscription.hpp"

namespace zeroin {

class AGameModeScriptable;

// Runs the selected game mode: switches its subscriptions over on a change, starts a play for it and
// forwards the per-frame step.
class GameController : public CustomMonoBehaviour {
public:
    double NextChangeIn() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void OnGameModeSet(AGameModeScriptable* gameMode);

    AGameModeScriptable* lastGameMode = nullptr;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
