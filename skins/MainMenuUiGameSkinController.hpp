#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "platform/engine/Subscription.hpp"

#include <vector>

namespace zeroin::platform {
template <typename T> class SceneFields;
class UiImage;
} // namespace zeroin::platform

namespace zeroin {

class AGameSkinScriptable;

// Puts the active skin's button backgrounds and icons on the main menu, and the audio icon that matches
// the audio flag.
class MainMenuUiGameSkinController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<MainMenuUiGameSkinController>& Fields();

    std::vector<platform::UiImage*> buttonBackgrounds;
    platform::UiImage* backToGameIcon = nullptr;
    platform::UiImage* audioIcon = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnGameSkinSet(AGameSkinScriptable* gameSkin);
    void OnIsAudioSet(bool value);
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
