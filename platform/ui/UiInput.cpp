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
#include <iterator>

namespace zeroin::platform {

namespace {
struct InputState {
    Vec2 pointer;
    InputField* focused = nullptr;
    // Compared with the controls on screen before any use: these may name objects that are gone.
    const SceneObject* selected = nullptr;
    Rect selectedRect;
    // A back button closes what it is on: the layer shown next is not one it opened.
    bool selectedCloses = false;
    // The controls shown when Follow last found any, and the framed controls that a screen or sheet
    // covered, the latest last.
    std::vector<const SceneObject*> layer;
    std::vector<const SceneObject*> covered;
    // The frame was placed for the player when a layer showed, not moved by them: while the layer's
    // controls come in, it may still move to a better place.
    bool placed = false;
};

// Sheets opened one from another rarely go deeper; older entries are dropped past this.
constexpr std::size_t MaxCovered = 8;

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
struct Control {
    SceneObject* object;
    Rect rect;
};

bool Acts(const SceneObject& object) {
    if (const auto* button = object.GetComponent<Button>(); button != nullptr && button->AcceptsInput()) {
        // A button with nothing to run (the target panel) only draws like one.
        return button->OnClick.Count() > 0 ||
               std::any_of(object.Components().begin(), object.Components().end(), [](const auto& c) {
                   return dynamic_cast<const PointerClickHandler*>(c.get()) != nullptr;
               });
    }
    return object.GetComponent<InputField>() != nullptr && UiTree::AcceptsInput(object);
}

// The controls the player can see and press now, inside the modal element shown last if one is shown, in
// drawing order. One that a tap at its centre would not reach is under another screen or sheet. Taken
// where they rest: a sheet that is still fading in covers what it will cover.
std::vector<Control> Controls() {
    const auto nodes = UiTree::CollectAtRest();
    const SceneObject* modal = TopModal(nodes);
    std::vector<Control> found;
    for (const auto& node : nodes) {
        if (!Acts(*node.object) || (modal != nullptr && !Inside(*node.object, *modal))) {
            continue;
        }
        const SceneObject* hit = UiTree::HitTest(nodes, node.rect.Center());
        if (hit != nullptr && Inside(*hit, *node.object)) {
            found.push_back({node.object, node.rect});
        }
    }
    return found;
}

std::vector<Control>::const_iterator Find(const std::vector<Control>& controls, const SceneObject* object) {
    return std::find_if(controls.begin(), controls.end(),
                        [object](const auto& c) { return c.object == object; });
}

// Reading order: the top row first, then from the left.
const Control& First(const std::vector<Control>& controls) {
    return *std::min_element(controls.begin(), controls.end(), [](const auto& a, const auto& b) {
        const auto ac = a.rect.Center();
        const auto bc = b.rect.Center();
        return ac.y != bc.y ? ac.y < bc.y : ac.x < bc.x;
    });
}

const Control& Nearest(const std::vector<Control>& controls, Vec2 point) {
    const auto distance = [point](const Control& c) {
        const Vec2 at = c.rect.Center();
        return (at.x - point.x) * (at.x - point.x) + (at.y - point.y) * (at.y - point.y);
    };
    return *std::min_element(controls.begin(), controls.end(),
                             [&distance](const auto& a, const auto& b) { return distance(a) < distance(b); });
}

void Select(const Control& control) {
    State().selected = control.object;
    State().selectedRect = control.rect;
    const auto* button = control.object->GetComponent<Button>();
    State().selectedCloses = button != nullptr && button->IsBackButton();
    if (auto* field = control.object->GetComponent<InputField>()) {
        State().focused = field;
    }
}

// The place for a frame that the player has not moved since a layer showed: back on a control that a
// layer covered, else the first control. Controls that show a few frames apart (a screen's parts, a deal)
// may change the choice.
void PlaceFrame(const std::vector<Control>& controls) {
    auto& covered = State().covered;
    const Control* place = &First(controls);
    for (auto it = covered.rbegin(); it != covered.rend(); ++it) {
        if (const auto back = Find(controls, *it); back != controls.end()) {
            covered.erase(std::prev(it.base()), covered.end());
            // Back where the player left it: that place holds.
            State().placed = false;
            place = &*back;
            break;
        }
    }
    if (place->object != State().selected) {
        Select(*place);
    }
}

void Cover(const SceneObject* framed) {
    auto& covered = State().covered;
    if (!covered.empty() && covered.back() == framed) {
        return;
    }
    if (covered.size() == MaxCovered) {
        covered.erase(covered.begin());
    }
    covered.push_back(framed);
}

// The first text field, in reading order, takes the keyboard unless one of these has it already.
void FocusFirstField(const std::vector<Control>& controls) {
    std::vector<Control> fields;
    std::copy_if(controls.begin(), controls.end(), std::back_inserter(fields),
                 [](const auto& c) { return c.object->template GetComponent<InputField>() != nullptr; });
    if (fields.empty()) {
        return;
    }
    const auto* focused = State().focused;
    const bool kept = focused != nullptr && Find(fields, &focused->Owner()) != fields.end();
    if (!kept) {
        State().focused = First(fields).object->GetComponent<InputField>();
    }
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
    std::vector<Control> fields;
    for (const auto& control : Controls()) {
        if (control.object->GetComponent<InputField>() != nullptr) {
            fields.push_back(control);
        }
    }
    if (fields.empty()) {
        State().focused = nullptr;
        return;
    }
    const auto* focused = Focused();
    const auto at = focused != nullptr ? Find(fields, &focused->Owner()) : fields.end();
    const auto& next = (at == fields.end() || at + 1 == fields.end()) ? fields.front() : *(at + 1);
    // A frame shown goes along with the keyboard.
    if (State().selected != nullptr) {
        State().placed = false;
        Select(next);
    } else {
        State().focused = next.object->GetComponent<InputField>();
    }
}

SceneObject* UiInput::Selected() {
    const auto controls = Controls();
    const auto at = Find(controls, State().selected);
    if (at == controls.end()) {
        return nullptr;
    }
    return at->object;
}

void UiInput::Follow() {
    const auto controls = Controls();
    // Between one screen hiding and the next showing there may be nothing: the last ones still count.
    if (controls.empty()) {
        return;
    }
    auto& state = State();
    const bool newLayer = std::none_of(controls.begin(), controls.end(), [&state](const auto& c) {
        return std::find(state.layer.begin(), state.layer.end(), c.object) != state.layer.end();
    });
    if (state.selected != nullptr) {
        if (newLayer) {
            if (!state.selectedCloses) {
                Cover(state.selected);
            }
            state.placed = true;
        }
        if (state.placed) {
            PlaceFrame(controls);
        } else if (Find(controls, state.selected) == controls.end()) {
            Select(Nearest(controls, state.selectedRect.Center()));
        }
    }
    if (newLayer) {
        FocusFirstField(controls);
    }
    state.layer.clear();
    for (const auto& control : controls) {
        state.layer.push_back(control.object);
    }
}

void UiInput::Move(Vec2 direction) {
    const auto controls = Controls();
    if (controls.empty()) {
        State().selected = nullptr;
        return;
    }
    State().placed = false;
    const auto current = Find(controls, State().selected);
    if (current == controls.end()) {
        Select(First(controls));
        return;
    }
    // The nearest centre that lies that way, a step off the line counting double.
    const Vec2 from = current->rect.Center();
    const Control* best = nullptr;
    float bestScore = 0.0F;
    for (const auto& candidate : controls) {
        const Vec2 to = candidate.rect.Center();
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        const float along = dx * direction.x + dy * direction.y;
        if (candidate.object == current->object || along <= 1.0F) {
            continue;
        }
        const float score = along + 2.0F * std::abs(dx * direction.y - dy * direction.x);
        if (best == nullptr || score < bestScore) {
            best = &candidate;
            bestScore = score;
        }
    }
    if (best != nullptr) {
        Select(*best);
    }
}

bool UiInput::Activate() {
    const auto controls = Controls();
    const auto at = Find(controls, State().selected);
    if (at == controls.end()) {
        return false;
    }
    State().placed = false;
    Press(*at->object, at->rect.Center());
    return true;
}

bool UiInput::PressShortcut(int digit) {
    for (const auto& candidate : Controls()) {
        if (const auto* button = candidate.object->GetComponent<Button>();
            button != nullptr && button->Shortcut() == digit) {
            State().placed = false;
            Press(*candidate.object, candidate.rect.Center());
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
