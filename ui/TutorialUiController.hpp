#pragma once

#include "core/CustomMonoBehaviour.hpp"

namespace zeroin::platform {
class Button;
}

namespace zeroin {

// The how-to-play screen, with its way back to the game menu.
class TutorialUiController : public CustomMonoBehaviour {
public:
    platform::Button* backToGameButton = nullptr;

protected:
    void OnEnable() override;

private:
    bool clicksConnected = false;
};

} // namespace zeroin
