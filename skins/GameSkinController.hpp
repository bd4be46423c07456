#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "platform/engine/Subscription.hpp"

namespace zeroin {

class AGameSkinScriptable;

// Drives the lifecycle of whichever skin is active.
class GameSkinController : public CustomMonoBehaviour {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void OnGameSkinSet(AGameSkinScriptable* gameSkin);

    AGameSkinScriptable* lastGameSkin = nullptr;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
