#include "ui/UiRepositioner.hpp"

#include "platform/ui/RectTransform.hpp"
#include "platform/ui/SceneFields.hpp"

namespace zeroin {

UiRepositioner::UiRepositioner(platform::RectTransform* rectTransform, RepositionAt repositionAt,
                               platform::Vec3 position)
    : rectTransform(rectTransform), repositionAt(repositionAt), position(position) {
    // The move goes through the member rectTransform, already set by the initialiser list, so for
    // WhenCreated it must be valid at construction.
    if (repositionAt == RepositionAt::WhenCreated) {
        RepositionUi(position);
    }
}

// Leaves the stored position as it is, so a move elsewhere does not change where the next enable
// puts the object.
void UiRepositioner::RepositionUi(platform::Vec3 target) {
    rectTransform->SetLocalPosition(target);
}

void UiRepositioner::GetCurrentPosition() {
    position = rectTransform->LocalPosition();
}

void UiRepositioner::OnEnable() {
    if (repositionAt == RepositionAt::WhenEnabled) {
        RepositionUi(position);
    }
}

void UiRepositioner::Start() {
    if (repositionAt == RepositionAt::WhenStarted) {
        RepositionUi(position);
    }
}

const platform::SceneFields<UiRepositioner::Parts>& UiRepositioner::Fields() {
    using C = UiRepositioner::Parts;
    static const platform::SceneFields<C> fields{
        platform::Ref("rectTransform", &C::rectTransform),
        platform::Choice("repositionAt", &C::repositionAt,
                         {{"WhenCreated", RepositionAt::WhenCreated},
                          {"WhenEnabled", RepositionAt::WhenEnabled},
                          {"WhenStarted", RepositionAt::WhenStarted}}),
        platform::Value("position", &C::position),
    };
    return fields;
}

} // namespace zeroin
