#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameData.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class UiImage;
class Text;
class UiElement;
} // namespace zeroin::platform

namespace zeroin {

// The screen of a play: lays the dealt numbers onto the tiles, hands each tap to the mode by the tile
// place (the mode plays it), switches the mode between plays and shows the play's values.
class PlayAreaUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<PlayAreaUiController>& Fields();

    struct PlayAreaUiRectangle {
        platform::UiElement* RectangleUi = nullptr;
        platform::Button* Button = nullptr;
        platform::Text* NumberValueText = nullptr;
    };
    struct ModeChangerButton {
        platform::Button* Button = nullptr;
        platform::Text* Text = nullptr;
    };
    struct PlayAreaTexts {
        platform::Text* Score = nullptr;
        platform::Text* HiScore = nullptr;
        platform::Text* AccumulatedScore = nullptr;
        platform::Text* LifeCount = nullptr;
        platform::Text* TimerValue = nullptr;
    };

    std::vector<PlayAreaUiRectangle> inputRectangles;
    PlayAreaUiRectangle aimRectangle;
    platform::UiImage* radialTimerImage = nullptr;
    ModeChangerButton modeChangerButton;
    PlayAreaTexts playAreaTexts;

    // "MM:SS" of a timer value in seconds, rounded to the millisecond first.
    static std::string FormatTimer(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnGameStateSet(GameStateType state);
    void OnTargetNumberSet(std::int32_t target);
    void OnInputNumbersSet(const NumberArray& inputNumbers);
    void OnTileTapped(const PlayAreaUiRectangle& tile, std::size_t place);
    void ChangeMode();

    bool modeChangerConnected = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
