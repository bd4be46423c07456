#pragma once

#include "core/CustomMonoBehaviour.hpp"

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
} // namespace zeroin::platform

namespace zeroin {

// The in-game screen: its one button ends the play at once.
class GameUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<GameUiController>& Fields();

    platform::Button* restartButton = nullptr;

protected:
    void OnEnable() override;

private:
    bool clicksConnected = false;
};

} // namespace zeroin
