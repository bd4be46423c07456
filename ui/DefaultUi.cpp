/*
 * Shows and hides screen elements found by name and category in the framework's registry, keeping
 * no list of its own. The hierarchy calls first collect the matching elements with their ancestors
 * or descendants, then go back through the plain push and pop with each one's own name and
 * category. Push passes over elements that are already visible and pop over those already hidden,
 * and each raises its event only for an element it acts on.
 */
#include "ui/DefaultUi.hpp"

#include "platform/engine/SceneObject.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiInput.hpp"
#include "platform/ui/UiRegistry.hpp"

#include <algorithm>

namespace zeroin {

namespace {
// Elements on objects with this tag are left alone by PopUi and ClearUi, while PushUi shows them
// like others.
constexpr const char* ManualControlTag = "ManualControlUi";

bool IsManual(const platform::UiElement& element) {
    return element.Owner().Tag() == ManualControlTag;
}
} // namespace

std::vector<platform::UiElement*> DefaultUi::GetUi(const std::string& uiName, const std::string& uiCategory) {
    return platform::UiRegistry::Find(uiName, uiCategory);
}

// The event is raised per element shown, not per call: two hidden elements under one name raise it
// twice, and no match raises nothing.
void DefaultUi::PushUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) {
    for (auto* element : platform::UiRegistry::Find(uiName, uiCategory)) {
        if (!element->IsVisible()) {
            element->Show(instantAction);
            _OnPushUi(uiName, uiCategory);
        }
    }
}

void DefaultUi::PopUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) {
    for (auto* element : platform::UiRegistry::Find(uiName, uiCategory)) {
        if (element->IsVisible() && !IsManual(*element)) {
            element->Hide(instantAction);
            _OnPopUi(uiName, uiCategory);
        }
    }
}

// Unlike PopUi, this raises no OnPopUi event for the elements it hides.
void DefaultUi::ClearUi(bool instantAction) {
    for (auto* element : platform::UiRegistry::Visible()) {
        if (element->IsVisible() && !IsManual(*element)) {
            element->Hide(instantAction);
        }
    }
}

// The clear has to come first; after the push it would hide the new element as well.
void DefaultUi::SetUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) {
    ClearUi(false);
    PushUi(uiName, uiCategory, instantAction);
}

// Relatives come before the element itself. Two matches under one common ancestor put that
// ancestor in the list twice.
std::vector<platform::UiElement*>
DefaultUi::WithRelatives(const std::string& uiName, const std::string& uiCategory, bool ancestors) const {
    std::vector<platform::UiElement*> list;
    for (auto* element : platform::UiRegistry::Find(uiName, uiCategory)) {
        const auto& object = element->Owner();
        for (auto* relative :
             ancestors ? sceneTraversal.Ancestors(object) : sceneTraversal.Descendants(object)) {
            if (auto* carried = relative->GetComponent<platform::UiElement>()) {
                list.push_back(carried);
            }
        }
        list.push_back(element);
    }
    return list;
}

void DefaultUi::PushUiHierarchy(const std::string& uiName, const std::string& uiCategory,
                                bool instantAction) {
    for (auto* entry : WithRelatives(uiName, uiCategory, true)) {
        PushUi(entry->UiName(), entry->UiCategory(), instantAction);
    }
}

void DefaultUi::PopUiHierarchy(const std::string& uiName, const std::string& uiCategory, bool instantAction) {
    for (auto* entry : WithRelatives(uiName, uiCategory, false)) {
        PopUi(entry->UiName(), entry->UiCategory(), instantAction);
    }
}

void DefaultUi::SetUiHierarchy(const std::string& uiName, const std::string& uiCategory, bool instantAction) {
    // Collected with the ancestors, so that what encloses the target is not popped below.
    const auto keep = WithRelatives(uiName, uiCategory, true);
    std::vector<platform::UiElement*> popped;
    for (auto* element : platform::UiRegistry::Visible()) {
        if (std::find(keep.begin(), keep.end(), element) == keep.end() &&
            std::find(popped.begin(), popped.end(), element) == popped.end()) {
            popped.push_back(element);
            // PopUi goes by name, so it can also hide a kept element that shares this name; the
            // push loop therefore runs last.
            PopUi(element->UiName(), element->UiCategory(), instantAction);
        }
    }
    for (auto* entry : keep) {
        PushUi(entry->UiName(), entry->UiCategory(), instantAction);
    }
}

void DefaultUi::PushLastUi() {
    platform::UiInput::Back();
}

} // namespace zeroin
