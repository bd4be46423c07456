#pragma once

#include "platform/engine/Component.hpp"

namespace zeroin::platform {
class Button;
class HouseAd;
template <typename T> class SceneFields;
class Text;
class UiElement;
} // namespace zeroin::platform

// The house ad drawn on screen: shown while the ads library runs it, with its countdown, and the close
// button once the ad can be closed.
class HouseAdView : public zeroin::platform::Component {
public:
    // Every frame while the ad runs: its countdown.
    double NextChangeIn() const override;

    struct Parts {
        zeroin::platform::UiElement* element = nullptr;
        zeroin::platform::Text* title = nullptr;
        zeroin::platform::Text* text = nullptr;
        zeroin::platform::Text* countdown = nullptr;
        zeroin::platform::Button* close = nullptr;
    };

    // What the layout gives it, by field name.
    static const zeroin::platform::SceneFields<Parts>& Fields();

    explicit HouseAdView(Parts parts) : parts(parts) {}

protected:
    void OnEnable() override;
    void Update() override;

private:
    zeroin::platform::HouseAd* Ad() const;

    Parts parts;
    bool closeConnected = false;
};
