#pragma once

#include "platform/engine/Component.hpp"
#include "platform/ui/UiTypes.hpp"

#include <cstdint>

namespace zeroin::platform {
template <typename T> class SceneFields;
class RectTransform;
} // namespace zeroin::platform

namespace zeroin {

// Moves a screen object to a stored local position at a chosen moment of its life.
class UiRepositioner : public platform::Component {
public:
    enum class RepositionAt : std::int32_t { WhenCreated = 0, WhenEnabled = 1, WhenStarted = 2 };
    struct Parts {
        platform::RectTransform* rectTransform = nullptr;
        RepositionAt repositionAt = RepositionAt::WhenStarted;
        platform::Vec3 position;
    };

    // What the layout gives it, by field name.
    static const platform::SceneFields<Parts>& Fields();

    // The fields are given at creation, since creation is one of the moments.
    UiRepositioner(platform::RectTransform* rectTransform, RepositionAt repositionAt,
                   platform::Vec3 position);
    explicit UiRepositioner(const Parts& parts)
        : UiRepositioner(parts.rectTransform, parts.repositionAt, parts.position) {}

    platform::RectTransform* rectTransform;
    RepositionAt repositionAt;
    platform::Vec3 position;

    void RepositionUi(platform::Vec3 target);
    // Stores where the object is now; an authoring aid, unused while playing.
    void GetCurrentPosition();

protected:
    void OnEnable() override;
    void Start() override;
};

} // namespace zeroin
