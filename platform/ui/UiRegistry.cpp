/*
 * Keeps raw pointers to the screen elements in a slot of the current EngineContext, and answers
 * lookups by a linear pass over them. Elements enter and leave through Add and Remove, which only
 * UiElement can call.
 */
#include "platform/ui/UiRegistry.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/ui/UiElement.hpp"

#include <algorithm>

namespace zeroin::platform {

namespace {
struct Registered {
    std::vector<UiElement*> elements;
};

std::vector<UiElement*>& Elements() {
    return EngineContext::Current().Slot<Registered>().elements;
}
} // namespace

// This is the live list, so an Add or Remove during a loop over it can invalidate the iterators;
// Find and Visible return copies.
const std::vector<UiElement*>& UiRegistry::All() {
    return Elements();
}

std::vector<UiElement*> UiRegistry::Find(std::string_view name, std::string_view category) {
    std::vector<UiElement*> found;
    for (auto* element : Elements()) {
        if (element->UiName() == name && element->UiCategory() == category) {
            found.push_back(element);
        }
    }
    return found;
}

std::vector<UiElement*> UiRegistry::Visible() {
    std::vector<UiElement*> found;
    std::copy_if(Elements().begin(), Elements().end(), std::back_inserter(found),
                 [](const UiElement* e) { return e->IsVisible(); });
    return found;
}

void UiRegistry::Add(UiElement& element) {
    Elements().push_back(&element);
}

void UiRegistry::Remove(UiElement& element) {
    std::erase(Elements(), &element);
}

} // namespace zeroin::platform
