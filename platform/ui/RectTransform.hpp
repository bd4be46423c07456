#pragma once

#include "platform/engine/Component.hpp"
#include "platform/ui/UiTypes.hpp"

namespace zeroin::platform {

// Where a screen object sits: its rectangle relative to the top-left corner of the nearest ancestor that
// has one (the reference canvas for a root). The local position is that offset, with a free z.
// Laid out against the size its parent was authored at, it follows a parent that is drawn bigger: it
// stays centred across, and keeps to the top, the middle or the bottom, or stretches with it; a
// stretched one fills its parent (a stretched root, the window).
class RectTransform : public Component {
public:
    enum class Anchor { Top, Middle, Bottom, Fill };

    explicit RectTransform(Rect local = {0.0F, 0.0F, ReferenceWidth, ReferenceHeight}) : local(local) {}

    void SetLayout(Anchor value, Vec2 parentSize) {
        anchor = value;
        authoredParent = parentSize;
        laidOut = true;
    }
    void SetStretched(bool value) { stretched = value; }

    const Rect& Local() const { return local; }
    void SetLocal(Rect value) { local = value; }

    Vec3 LocalPosition() const { return {local.x, local.y, z}; }
    void SetLocalPosition(Vec3 position);

    // In reference units, before any show or hide animation.
    Rect WorldRect() const;

private:
    Rect local;
    float z = 0.0F;
    bool stretched = false;
    bool laidOut = false;
    Anchor anchor = Anchor::Top;
    Vec2 authoredParent{ReferenceWidth, ReferenceHeight};
};

} // namespace zeroin::platform
