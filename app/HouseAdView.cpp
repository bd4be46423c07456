#include "app/HouseAdView.hpp"

#include "platform/device/HouseAd.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"

#include <cmath>

using namespace zeroin::platform;

// Null when the engine's ads are of another class; Update then keeps the element hidden and a tap
// on close does nothing.
HouseAd* HouseAdView::Ad() const {
    return dynamic_cast<HouseAd*>(&EngineContext::Current().RunningEngine().GetAds());
}

void HouseAdView::OnEnable() {
    if (!closeConnected) {
        closeConnected = true;
        parts.close->OnClick.AddListener([this] {
            if (auto* ad = Ad()) {
                ad->Close();
            }
        });
    }
}

double HouseAdView::NextChangeIn() const {
    const auto* ad = Ad();
    const bool running = ad != nullptr && ad->IsRunning();
    return running || running != parts.element->IsVisible() ? 0.0 : NoChangeDue;
}

void HouseAdView::Update() {
    auto* ad = Ad();
    const bool running = ad != nullptr && ad->IsRunning();
    if (running != parts.element->IsVisible()) {
        running ? parts.element->Show(false) : parts.element->Hide(false);
    }
    if (!running) {
        return;
    }
    if (const auto& content = ad->Content()) {
        parts.title->SetText(content->title);
        parts.text->SetText(content->text);
    }
    // Rounded up, so 2.3 seconds left reads as 3 and the text empties only when no time is left.
    const int left = static_cast<int>(std::ceil(ad->SecondsLeft()));
    parts.countdown->SetText(left > 0 ? Strings::Format("Reward in {0} s", {std::to_string(left)}) : "");
    parts.close->Owner().SetActive(ad->IsClosable());
}

const SceneFields<HouseAdView::Parts>& HouseAdView::Fields() {
    using C = HouseAdView::Parts;
    static const SceneFields<C> fields{Ref("element", &C::element), Ref("title", &C::title),
                                       Ref("text", &C::text), Ref("countdown", &C::countdown),
                                       Ref("close", &C::close)};
    return fields;
}
