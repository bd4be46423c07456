#pragma once

#include "platform/engine/Component.hpp"
#include "platform/ui/PointerClickHandler.hpp"

namespace zeroin::platform {
class Text;
}

namespace zeroin {

// Opens the link under a tap in the text on its object as a URL.
class OpenHyperlinks : public platform::Component, public platform::PointerClickHandler {
public:
    // Found when the component is made: the text on the same object.
    explicit OpenHyperlinks(platform::Text* text) : pText(text) {}

    void OnPointerClick(platform::Vec2 point) override;

private:
    platform::Text* pText;
};

} // namespace zeroin
