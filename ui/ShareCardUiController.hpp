#pragma once

#include "core/CustomMonoBehaviour.hpp"

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class Text;
class UiElement;
} // namespace zeroin::platform

namespace zeroin {

// The card that the shared picture shows: drawn over the screen in the frame the share captures, with
// the score the share text names (the mode's best), then faded away.
class ShareCardUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<ShareCardUiController>& Fields();

    static constexpr double ShowSeconds = 0.8;

    platform::Button* shareButton = nullptr;
    platform::UiElement* card = nullptr;
    platform::Text* scoreText = nullptr;
    platform::Text* dareText = nullptr;

    // The card goes when its time is up.
    double NextChangeIn() const override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void ShowCard();

    bool clickConnected = false;
    double shownAt = 0.0;
};

} // namespace zeroin
