#pragma once

#include "platform/engine/Component.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/UiTypes.hpp"

#include <string>

namespace zeroin::platform {

// A text drawn in its object's rectangle, with links written in its markup.
class Text : public Component {
public:
    // The text as set: English, or what a player wrote.
    const std::string& GetText() const { return text; }
    void SetText(std::string value) {
        text = std::move(value);
        verbatim = false;
    }
    // A text of the player's own (a name), shown as it is in every language.
    void SetVerbatimText(std::string value) {
        text = std::move(value);
        verbatim = true;
    }
    // The text as shown: in the chosen language unless verbatim.
    const std::string& Shown() const;
    const Color& GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    const TextStyle& Style() const { return style; }
    void SetStyle(TextStyle value) { style = value; }

    // The pieces as drawn now, in reference units.
    std::vector<TextPiece> Layout() const;
    // The index of the link under a point, or -1.
    int FindIntersectingLink(Vec2 point) const;
    // The identifier of the link at that index, in markup order.
    std::string LinkId(int index) const;

    // The front end installs the measure of its font; until then each character is half the font size.
    static void SetMeasure(TextMeasure measure);
    static const TextMeasure& Measure();

private:
    std::string text;
    bool verbatim = false;
    Color color{0.0F, 0.0F, 0.0F, 1.0F};
    TextStyle style;
};

} // namespace zeroin::platform
