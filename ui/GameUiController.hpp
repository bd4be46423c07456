#pragma once

#include "core/CustomMonoBehaviour.hpp"

namespace zeroin::platform {
class Button;
}

namespace zeroin {

// The in-game screen: its one button ends the play at once.
class GameUiController : public CustomMonoBehaviour {
public:
    platform::Button* restartButton = nullptr;

protected:
    void OnEnable() override;

private:
    bool clicksConnected = false;
};

} // namespace zeroin
