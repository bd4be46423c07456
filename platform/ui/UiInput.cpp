/*
 * Routes pointer, text and key input to the objects of the UI tree. Tap, Activate and
 * PressShortcut all end in Press, which moves the focus, clicks the button and then tells the
 * click handlers; Back clicks its button directly. The pointer, the focused field and the selected
 * button are shared state kept in the current engine context. Because the screen can change
 * between calls, Focused and Selected check their target again before handing it out.
 */
#include "platform/ui/UiInput.hpp"

#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/PointerClickHandler.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiTree.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zeroin::platform {

namespace {
struct InputState {
    Vec2 pointer;
    InputField* focused = nullptr;
    // Compared with the buttons on screen before any use: it may name one that is gone.
    const Button* selected = nullptr;
};

InputState& State() {
    return EngineContext::Current().Slot<InputState>();
}

// The show order of the nearest element that encloses the object.
std::uint64_t ShownAt(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (const auto* element = o->GetComponent<UiElement>()) {
            return element->ShowOrder();
        }
    }
    // Objects outside any element rank below those in a shown element.
    return 0;
}

bool Inside(const SceneObject& object, const SceneObject& ancestor) {
    // The walk starts at the object itself, so the ancestor counts as inside itself.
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
struct Selectable {
    Button* button;
    Rect rect;
};

// The buttons that take input now, inside the modal element shown last if one is shown, in drawing order.
std::vector<Selectable> SelectableButtons() {
    const auto nodes = UiTree::Collect();
    // The modal is looked up in the same node list that is filtered below, so both reflect one
    // state of the tree.
    const SceneObject* modal = TopModal(nodes);
    std::vector<Selectable> found;
    for (const auto& node : nodes) {
        auto* button = node.object->GetComponent<Button>();
        if (button != nullptr && button->AcceptsInput() &&
            (modal == nullptr || Inside(*node.object, *modal))) {
            found.push_back({button, UiTree::ScreenRect(*node.object)});
        }
    }
    return found;
}

// Gives the end of the passed list when nothing is selected or the selected button has left the
// list, so callers compare with end() before using the result.
std::vector<Selectable>::const_iterator FindSelected(const std::vector<Selectable>& buttons) {
    return std::find_if(buttons.begin(), buttons.end(),
                        [](const auto& b) { return b.button == State().selected; });
}
} // namespace

Vec2 UiInput::PointerPosition() {
    return State().pointer;
}

void UiInput::SetPointerPosition(Vec2 point) {
    State().pointer = point;
}

void UiInput::Tap(Vec2 point) {
    State().pointer = point;
    // A tap discards the key selection, so the next Move starts again from the first button in
    // reading order.
    State().selected = nullptr;
    SceneObject* hit = UiTree::HitTest(point);
    if (hit == nullptr) {
        // Tapping where nothing is hit takes the focus from the input field.
        State().focused = nullptr;
        return;
    }
    Press(*hit, point);
}

void UiInput::Press(SceneObject& object, Vec2 point) {
    SceneObject* hit = &object;
    // Null for an object without an input field, so pressing anything else ends text entry. It is
    // set before the click, so a click that calls Focus has the last word.
    State().focused = hit->GetComponent<InputField>();
    if (auto* button = hit->GetComponent<Button>(); button != nullptr && button->AcceptsInput()) {
        // Pressing a button needs a running engine, for the time of the press and for its sound.
        button->MarkPressed(EngineContext::Current().RunningEngine().Time());
        if (!button->ClickSound().empty()) {
            EngineContext::Current().RunningEngine().GetAudio().Play(button->ClickSound());
        }
        Engine::Guard("Button click", [button] { button->Click(); });
    }
    // Read afresh after the click, which may have changed the object's components' state.
    for (const auto& component : hit->Components()) {
        // Each component that implements the handler interface is told, even when the object's
        // button is not accepting input.
        if (auto* handler = dynamic_cast<PointerClickHandler*>(component.get())) {
            Engine::Guard("Pointer click", [handler, point] { handler->OnPointerClick(point); });
        }
    }
}

InputField* UiInput::Focused() {
    // A field that stops accepting input loses the focus at the next read and does not regain it
    // by itself when it accepts input again.
    if (State().focused != nullptr && !UiTree::AcceptsInput(State().focused->Owner())) {
        State().focused = nullptr;
    }
    return State().focused;
}

void UiInput::Focus(InputField* field) {
    State().focused = field;
}

// Focused() dereferences the stored pointer, so a field has to be forgotten before it is
// destroyed. Forgetting a field that is not focused changes nothing.
void UiInput::Forget(const InputField& field) {
    if (State().focused == &field) {
        State().focused = nullptr;
    }
}

void UiInput::Type(std::string_view text) {
    // Text typed without a focused field is dropped.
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
        State().focused = nullptr;
        return;
    }
    const auto at = std::find(fields.begin(), fields.end(), Focused());
    // Wraps around: with three fields the third leads back to the first, and so does having no
    // focus, since a null pointer is not found in the list. The end test comes first so that at +
    // 1 is not formed from end().
    State().focused = (at == fields.end() || at + 1 == fields.end()) ? fields.front() : *(at + 1);
}

Button* UiInput::Selected() {
    const auto buttons = SelectableButtons();
    const auto at = FindSelected(buttons);
    if (at == buttons.end()) {
        // The selection is dropped once its button stops accepting input or lies outside the top
        // modal element, so a button that returns later is not selected again.
        State().selected = nullptr;
        return nullptr;
    }
    return at->button;
}

void UiInput::Move(Vec2 direction) {
    const auto buttons = SelectableButtons();
    if (buttons.empty()) {
        State().selected = nullptr;
        return;
    }
    const auto current = FindSelected(buttons);
    if (current == buttons.end()) {
        // Reading order: the top row first, then from the left.
        const auto first = std::min_element(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
            const auto ac = a.rect.Center();
            const auto bc = b.rect.Center();
            // Two buttons share a row only if their centres have exactly the same y; the smaller y
            // is higher on the screen.
            return ac.y != bc.y ? ac.y < bc.y : ac.x < bc.x;
        });
        State().selected = first->button;
        return;
    }
    // The nearest centre that lies that way, a step off the line counting double.
    const Vec2 from = current->rect.Center();
    const Button* best = nullptr;
    float bestScore = 0.0F;
    for (const auto& candidate : buttons) {
        const Vec2 to = candidate.rect.Center();
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        // The distance along the direction, for a direction of length 1. Buttons behind, level
        // with, or at most one unit ahead of the current one are passed over.
        const float along = dx * direction.x + dy * direction.y;
        if (candidate.button == State().selected || along <= 1.0F) {
            continue;
        }
        // For a move right (1, 0), a button 100 straight ahead scores 100, while one 60 ahead and
        // 30 lower scores 60 + 2 * 30 = 120, so the straight one wins. On equal scores the earlier
        // in drawing order stays.
        const float score = along + 2.0F * std::abs(dx * direction.y - dy * direction.x);
        if (best == nullptr || score < bestScore) {
            best = candidate.button;
            bestScore = score;
        }
    }
    // With no button that way the selection stays where it is; there is no wrapping.
    if (best != nullptr) {
        State().selected = best;
    }
}

bool UiInput::Activate() {
    auto* button = Selected();
    if (button == nullptr) {
        return false;
    }
    // Acts like a tap on the button's centre, but goes past Tap and its hit test, so the selection
    // and the stored pointer position are left alone.
    Press(button->Owner(), UiTree::ScreenRect(button->Owner()).Center());
    return true;
}

bool UiInput::PressShortcut(int digit) {
    for (const auto& candidate : SelectableButtons()) {
        if (candidate.button->Shortcut() == digit) {
            Press(candidate.button->Owner(), candidate.rect.Center());
            // The first match in drawing order takes the digit. The loop ends right after Press,
            // because the click may change the screen the list was built from.
            return true;
        }
    }
    return false;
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
            // The button in the element shown last wins: of show orders 3 and 7, the one at 7 is
            // clicked. Two back buttons in the same element tie, and the later in the node list is
            // taken.
            if (best == nullptr || order >= bestOrder) {
                best = button;
                bestOrder = order;
            }
        }
    }
    if (best == nullptr) {
        // True means the key was used up, which a modal element does even without a back button of
        // its own.
        return modal != nullptr;
    }
    // Clicks without Press, so the focus stays, no click sound is played here and no pointer
    // handlers run.
    Engine::Guard("Back button", [best] { best->Click(); });
    return true;
}

} // namespace zeroin::platform
