#pragma once

#include "platform/Component.hpp"
#include "platform/DesktopShare.hpp"

#include <cstdint>
#include <memory>

namespace zeroin::platform {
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

// The short notice that says where the shared text and picture went, shown for a few seconds.
class ShareNoticeView : public zeroin::platform::Component {
public:
    static constexpr double ShowSeconds = 4.0;

    ShareNoticeView(zeroin::platform::UiElement* element, zeroin::platform::Text* text)
        : element(element), text(text) {}

protected:
    void Update() override;

private:
    zeroin::platform::UiElement* element;
    zeroin::platform::Text* text;
    std::uint64_t seen = 0;
    double shownAt = 0.0;
};
