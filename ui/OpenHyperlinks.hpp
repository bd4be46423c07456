#pragma once

#include "platform/engine/Component.hpp"
#include "platform/ui/PointerClickHandler.hpp"

namespace zeroin::platform {
template <typename T> class SceneFields;
class Text;
} // namespace zeroin::platform

namespace zeroin {

// Opens the link under a tap in the text on its object as a URL.
class OpenHyperlinks : public platform::Component, public platform::PointerClickHandler {
public:
    struct Parts {
        platform::Text* text = nullptr;
    };

    // No authored fields: the text is the one on the same object, found when the component is made.
    static const platform::SceneFields<Parts>& Fields();

    explicit OpenHyperlinks(Parts parts) : pText(parts.text) {}

    void OnPointerClick(platform::Vec2 point) override;

private:
    platform::Text* pText;
};

} // namespace zeroin
