#include "ui/OpenHyperlinks.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiInput.hpp"

namespace zeroin {

void OpenHyperlinks::OnPointerClick(platform::Vec2 /*point*/) {
    // The pointer as it is now, not where the click notification says it was.
    const int index = pText->FindIntersectingLink(platform::UiInput::PointerPosition());
    if (index == -1) {
        return;
    }
    platform::EngineContext::Current().RunningEngine().GetApplication().OpenUrl(pText->LinkId(index));
}

const platform::SceneFields<OpenHyperlinks::Parts>& OpenHyperlinks::Fields() {
    using C = OpenHyperlinks::Parts;
    static const platform::SceneFields<C> fields{{}, [](C& parts, const platform::SceneFile::Refs& refs) {
                                                     parts.text = refs.Owner().GetComponent<platform::Text>();
                                                     if (parts.text == nullptr) {
                                                         refs.Fail("links need a text on the same object");
                                                     }
                                                 }};
    return fields;
}

} // namespace zeroin
