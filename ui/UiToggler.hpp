#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>

namespace zeroin::platform {
template <typename T> class SceneFields;
class UiElement;
} // namespace zeroin::platform

namespace zeroin {

// Makes one screen element follow the game state: on in one state, off in every other.
class UiToggler : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<UiToggler>& Fields();

    enum class ToggleType : std::int32_t { UIElementActive = 0, CanvasGroupInteractable = 1 };

    platform::UiElement* uiElement = nullptr;
    GameStateType toggleOnState = GameStateType::GameMenu;
    ToggleType toggleType = ToggleType::UIElementActive;
    bool isInstantAction = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnGameStateSet(GameStateType state);
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
