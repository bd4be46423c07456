#include "platform/ui/UiInput.hpp"

#include "platform/Engine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/PointerClickHandler.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiTree.hpp"

#include <algorithm>
#include <cstdint>

namespace zeroin::platform {

namespace {
Vec2 pointer;
InputField* focused = nullptr;

// The show order of the nearest element that encloses the object.
std::uint64_t ShownAt(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (const auto* element = o->GetComponent<UiElement>()) {
            return element->ShowOrder();
        }
    }
    return 0;
}

bool Inside(const SceneObject& object, const SceneObject& ancestor) {
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

// The modal element shown last that is shown now, or none.
const SceneObject* TopModal(const std::vector<UiTree::Node>& nodes) {
    const SceneObject* top = nullptr;
    std::uint64_t topOrder = 0;
    for (const auto& node : nodes) {
        const auto* element = node.object->GetComponent<UiElement>();
        if (element != nullptr && element->IsModal() && element->IsVisible() &&
            (top == nullptr || element->ShowOrder() >= topOrder)) {
            top = node.object;
            topOrder = element->ShowOrder();
        }
    }
    return top;
}
} // namespace

Vec2 UiInput::PointerPosition() {
    return pointer;
}

void UiInput::SetPointerPosition(Vec2 point) {
    pointer = point;
}

void UiInput::Tap(Vec2 point) {
    pointer = point;
    SceneObject* hit = UiTree::HitTest(point);
    if (hit == nullptr) {
        focused = nullptr;
        return;
    }
    focused = hit->GetComponent<InputField>();
    if (auto* button = hit->GetComponent<Button>(); button != nullptr && button->AcceptsInput()) {
        button->MarkPressed(Engine::Current().Time());
        if (!button->ClickSound().empty()) {
            Engine::Current().GetAudio().Play(button->ClickSound());
        }
        Engine::Guard("Button click", [button] { button->Click(); });
    }
    // Read afresh after the click, which may have changed the object's components' state.
    for (const auto& component : hit->Components()) {
        if (auto* handler = dynamic_cast<PointerClickHandler*>(component.get())) {
            Engine::Guard("Pointer click", [handler, point] { handler->OnPointerClick(point); });
        }
    }
}

InputField* UiInput::Focused() {
    if (focused != nullptr && !UiTree::AcceptsInput(focused->Owner())) {
        focused = nullptr;
    }
    return focused;
}

void UiInput::Focus(InputField* field) {
    focused = field;
}

void UiInput::Forget(const InputField& field) {
    if (focused == &field) {
        focused = nullptr;
    }
}

void UiInput::Type(std::string_view text) {
    if (auto* field = Focused()) {
        field->Type(text);
    }
}

void UiInput::Backspace() {
    if (auto* field = Focused()) {
        field->Backspace();
    }
}

void UiInput::FocusNext() {
    std::vector<InputField*> fields;
    for (const auto& node : UiTree::Collect()) {
        auto* field = node.object->GetComponent<InputField>();
        if (field != nullptr && UiTree::AcceptsInput(*node.object)) {
            fields.push_back(field);
        }
    }
    if (fields.empty()) {
        focused = nullptr;
        return;
    }
    const auto at = std::find(fields.begin(), fields.end(), Focused());
    focused = (at == fields.end() || at + 1 == fields.end()) ? fields.front() : *(at + 1);
}

bool UiInput::Back() {
    Button* best = nullptr;
    std::uint64_t bestOrder = 0;
    const auto nodes = UiTree::Collect();
    // A modal overlay takes the key: only its own back button may answer, and without one nothing does.
    const SceneObject* modal = TopModal(nodes);
    for (const auto& node : nodes) {
        auto* button = node.object->GetComponent<Button>();
        if (button != nullptr && button->IsBackButton() && button->AcceptsInput() &&
            (modal == nullptr || Inside(*node.object, *modal))) {
            const auto order = ShownAt(*node.object);
            if (best == nullptr || order >= bestOrder) {
                best = button;
                bestOrder = order;
            }
        }
    }
    if (best == nullptr) {
        return modal != nullptr;
    }
    Engine::Guard("Back button", [best] { best->Click(); });
    return true;
}

} // namespace zeroin::platform
