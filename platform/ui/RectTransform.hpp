#pragma once

#include "platform/Component.hpp"
#include "platform/ui/UiTypes.hpp"

namespace zeroin::platform {

// Where a screen object sits: its rectangle relative to the top-left corner of the nearest ancestor that
// has one (the reference canvas for a root). The local position is that offset, with a free z.
class RectTransform : public Component {
public:
    explicit RectTransform(Rect local = {0.0F, 0.0F, ReferenceWidth, ReferenceHeight}) : local(local) {}

    const Rect& Local() const { return local; }
    void SetLocal(Rect value) { local = value; }

    Vec3 LocalPosition() const { return {local.x, local.y, z}; }
    void SetLocalPosition(Vec3 position);

    // In reference units, before any show or hide animation.
    Rect WorldRect() const;

private:
    Rect local;
    float z = 0.0F;
};

} // namespace zeroin::platform
