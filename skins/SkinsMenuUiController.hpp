#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "platform/engine/Subscription.hpp"

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class Text;
} // namespace zeroin::platform

namespace zeroin {

class AGameSkinScriptable;

// The skins menu: steps through the skins both ways, wrapping around, and names the active one.
class SkinsMenuUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<SkinsMenuUiController>& Fields();

    platform::Button* backToGameButton = nullptr;
    platform::Text* skinNameText = nullptr;
    platform::Button* prevSkinButton = nullptr;
    platform::Button* nextSkinButton = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnGameSkinSet(AGameSkinScriptable* gameSkin);
    int CurrentIndex() const;
    void PreviousSkin();
    void NextSkin();

    bool clicksConnected = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
