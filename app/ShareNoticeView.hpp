#pragma once

#include "platform/engine/Component.hpp"
#include "platform/engine/DesktopShare.hpp"

#include <cstdint>
#include <memory>

namespace zeroin::platform {
class Button;
template <typename T> class SceneFields;
class Text;
class UiElement;
} // namespace zeroin::platform

// The desktop share, counted, so that every share brings its notice up again, even a repeated one.
class NoticedShare : public zeroin::platform::SharePlugin {
public:
    explicit NoticedShare(zeroin::platform::Application& application) : share(application) {}

    void Share(const zeroin::platform::ShareRequest& request) override {
        share.Share(request);
        ++count;
    }
    const std::string& LatestNotice() const { return share.LatestNotice(); }
    std::uint64_t Count() const { return count; }

private:
    zeroin::platform::DesktopShare share;
    std::uint64_t count = 0;
};

// The short notice that says where the shared text and picture went, shown for a few seconds; a tap on
// it or the back key dismisses it.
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
