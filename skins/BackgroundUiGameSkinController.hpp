#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "platform/engine/Subscription.hpp"

namespace zeroin::platform {
template <typename T> class SceneFields;
class UiImage;
} // namespace zeroin::platform

namespace zeroin {

class AGameSkinScriptable;

// Hands the two full-screen background images to the active skin, which cycles them.
class BackgroundUiGameSkinController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<BackgroundUiGameSkinController>& Fields();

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
