#pragma once

#include "platform/engine/Component.hpp"
#include "platform/ui/UiTypes.hpp"

#include <string>

namespace zeroin::platform {

// Draws a sprite (a path under the assets folder) tinted by a colour over its rectangle; without a sprite
// it fills the rectangle with the colour. The radial fill shows a clockwise sector from the top.
class UiImage : public Component {
public:
    enum class FillMethod { Simple, Radial };

    const std::string& Sprite() const { return sprite; }
    void SetSprite(std::string value) { sprite = std::move(value); }
    const Color& GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float value);
    FillMethod Fill() const { return fill; }
    void SetFill(FillMethod value) { fill = value; }
    bool PreserveAspect() const { return preserveAspect; }
    void SetPreserveAspect(bool value) { preserveAspect = value; }
    // Kept at its own aspect and cut to cover the whole rectangle (a background on any window shape).
    bool Covers() const { return covers; }
    void SetCovers(bool value) { covers = value; }
    // Nine-slice drawing: the sprite's corners, `inset` of its own pixels square, are drawn `border`
    // reference units square and its edges and middle stretch between them. An inset of 0 stretches the
    // whole sprite.
    float SliceInset() const { return sliceInset; }
    float SliceBorder() const { return sliceBorder; }
    void SetSlice(float inset, float border) {
        sliceInset = inset;
        sliceBorder = border;
    }
    // Taps on it stop here instead of reaching what lies below.
    bool BlocksInput() const { return blocksInput; }
    void SetBlocksInput(bool value) { blocksInput = value; }

private:
    std::string sprite;
    Color color;
    float fillAmount = 1.0F;
    FillMethod fill = FillMethod::Simple;
    bool preserveAspect = false;
    bool covers = false;
    bool blocksInput = false;
    float sliceInset = 0.0F;
    float sliceBorder = 0.0F;
};

} // namespace zeroin::platform
