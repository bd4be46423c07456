#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "platform/engine/Subscription.hpp"

namespace zeroin::platform {
class UiImage;
}

namespace zeroin {

class AGameSkinScriptable;

// Hands the two full-screen background images to the active skin, which cycles them.
class BackgroundUiGameSkinController : public CustomMonoBehaviour {
public:
    platform::UiImage* background1 = nullptr;
    platform::UiImage* background2 = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnGameSkinSet(AGameSkinScriptable* gameSkin);
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
