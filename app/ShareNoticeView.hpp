#pragma once

#include "platform/engine/Component.hpp"

#include <cstdint>
#include <memory>

namespace zeroin::platform {
class Button;
template <typename T> class SceneFields;
class Text;
class UiElement;
} // namespace zeroin::platform

// The short notice that says where the shared text and picture went (or that progress is not being
// kept), shown for a few seconds after each notice the application posts, whoever shares: the desktop or
// the browser page. A tap on it or the back key dismisses it.
class ShareNoticeView : public zeroin::platform::Component {
public:
    static constexpr double ShowSeconds = 4.0;

    struct Parts {
        zeroin::platform::UiElement* element = nullptr;
        zeroin::platform::Text* text = nullptr;
        zeroin::platform::Button* dismiss = nullptr;
    };

    // What the layout gives it, by field name.
    static const zeroin::platform::SceneFields<Parts>& Fields();

    explicit ShareNoticeView(const Parts& parts)
        : element(parts.element), text(parts.text), dismiss(parts.dismiss) {}

    // A new notice shows at once; a shown one goes when its time is up.
    double NextChangeIn() const override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    zeroin::platform::UiElement* element;
    zeroin::platform::Text* text;
    zeroin::platform::Button* dismiss;
    bool dismissConnected = false;
    std::uint64_t seen = 0;
    double shownAt = 0.0;
};
