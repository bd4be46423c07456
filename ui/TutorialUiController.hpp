#pragma once

#include "core/CustomMonoBehaviour.hpp"

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
} // namespace zeroin::platform

namespace zeroin {

// The how-to-play screen, with its way back to the game menu.
class TutorialUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<TutorialUiController>& Fields();

    platform::Button* backToGameButton = nullptr;

protected:
    void OnEnable() override;

private:
    bool clicksConnected = false;
};

} // namespace zeroin
