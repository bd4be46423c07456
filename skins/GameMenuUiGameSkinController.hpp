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

// Puts the active skin's button backgrounds and icons on the game menu.
class GameMenuUiGameSkinController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<GameMenuUiGameSkinController>& Fields();

    // All entries get the same rectangle sprite. The list may be empty but must not hold null, as
    // the entries are dereferenced.
    std::vector<platform::UiImage*> buttonBackgrounds;
    platform::UiImage* howToPlayIcon = nullptr;
    platform::UiImage* skinsIcon = nullptr;
    platform::UiImage* settingsIcon = nullptr;
    platform::UiImage* leaderboardsIcon = nullptr;
    platform::UiImage* shareIcon = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnGameSkinSet(AGameSkinScriptable* gameSkin);
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
