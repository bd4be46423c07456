/*
 * Lays a component's text out afresh on each call: the string is translated unless verbatim,
 * parsed as markup, and broken into pieces over the owner's screen rectangle. Nothing is cached
 * here, so the result follows the current language, rectangle, style and measure. A link is found
 * in two steps: FindIntersectingLink turns a point into an index, and LinkId turns that index into
 * an identifier by parsing the same shown text.
 */
#include "platform/ui/Text.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/UiTree.hpp"

namespace zeroin::platform {

namespace {
// Until the front end installs its fonts' measure: half the size per byte.
struct InstalledMeasure {
    TextMeasure measure = [](std::string_view s, float size, bool) {
        return static_cast<float>(s.size()) * size / 2.0F;
    };
};

TextMeasure& Installed() {
    return EngineContext::Current().Slot<InstalledMeasure>().measure;
}

std::vector<std::string> LinkIds(const std::string& markup) {
    std::vector<std::string> ids;
    for (const auto& run : ParseTextMarkup(markup)) {
        if (!run.link.empty()) {
            ids.push_back(run.link);
        }
    }
    return ids;
}
} // namespace

void Text::SetMeasure(TextMeasure measure) {
    Installed() = std::move(measure);
}

const TextMeasure& Text::Measure() {
    return Installed();
}

const std::string& Text::Shown() const {
    return verbatim ? text : Strings::Translate(text);
}

std::vector<TextPiece> Text::Layout() const {
    return LayoutText(ParseTextMarkup(Shown()), UiTree::ScreenRect(Owner()), style, Measure());
}

int Text::FindIntersectingLink(Vec2 point) const {
    // Links are counted in markup order; a link broken over two lines is one link.
    const auto pieces = Layout();
    int linkIndex = -1;
    std::string currentLink;
    for (const auto& piece : pieces) {
        if (piece.link.empty()) {
            // A plain piece ends the current link, so a link after it counts as a new one.
            currentLink.clear();
            continue;
        }
        if (piece.link != currentLink) {
            ++linkIndex;
            currentLink = piece.link;
        }
        if (piece.box.Contains(point)) {
            return linkIndex;
        }
    }
    return -1;
}

std::string Text::LinkId(int index) const {
    const auto ids = LinkIds(Shown());
    // An index outside the list, including the -1 of a missed hit, gives an empty identifier.
    return index >= 0 && static_cast<std::size_t>(index) < ids.size() ? ids[static_cast<std::size_t>(index)]
                                                                      : "";
}

} // namespace zeroin::platform
