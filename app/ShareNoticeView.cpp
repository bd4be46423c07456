#include "app/ShareNoticeView.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"

using namespace zeroin::platform;

void ShareNoticeView::OnEnable() {
    if (!dismissConnected) {
        dismissConnected = true;
        dismiss->OnClick.AddListener([this] { element->Hide(false); });
    }
}

double ShareNoticeView::NextChangeIn() const {
    auto& engine = EngineContext::Current().RunningEngine();
    if (engine.GetApplication().NoticeCount() != seen) {
        return 0.0;
    }
    return element->IsVisible() ? shownAt + ShowSeconds - engine.Time() : NoChangeDue;
}

void ShareNoticeView::Update() {
    auto& engine = EngineContext::Current().RunningEngine();
    const auto& application = engine.GetApplication();
    if (application.NoticeCount() != seen) {
        seen = application.NoticeCount();
        if (!application.Notice().empty()) {
            text->SetText(application.Notice());
            element->Show(false);
            shownAt = engine.Time();
        }
    } else if (element->IsVisible() && engine.Time() - shownAt >= ShowSeconds) {
        element->Hide(false);
    }
}

const SceneFields<ShareNoticeView::Parts>& ShareNoticeView::Fields() {
    using C = ShareNoticeView::Parts;
    static const SceneFields<C> fields{Ref("element", &C::element), Ref("text", &C::text),
                                       Ref("dismiss", &C::dismiss)};
    return fields;
}
