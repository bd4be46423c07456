#pragma once

#include "platform/engine/Component.hpp"

#include <functional>
#include <string>
#include <vector>

namespace zeroin::platform {

// A tappable screen object with a click event.
class Button : public Component {
public:
    class ClickEvent {
    public:
        void AddListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
        void RemoveAllListeners() { listeners.clear(); }
        std::size_t Count() const { return listeners.size(); }
        // Runs the listeners that were attached when the click began: one may rebind the button.
        void Invoke() const;

    private:
        std::vector<std::function<void()>> listeners;
    };

    ClickEvent OnClick;

    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }

    // Drawn as disabled although it still takes taps: one that explains a refusal (a sound) when tapped.
    bool IsShownDisabled() const { return shownDisabled; }
    void SetShownDisabled(bool value) { shownDisabled = value; }
    // What the player should read from its look: interactable and not shown as disabled.
    bool LooksEnabled() const { return interactable && !shownDisabled; }

    // How far the press of the last tap is still drawn at a time, from 1 (just tapped) to 0.
    static constexpr double PressSeconds = 0.15;
    float Pressed(double now) const;
    void MarkPressed(double now) { pressedAt = now; }
    // Every frame while the press is drawn.
    double NextChangeIn() const override;

    // A back button is what the back key presses on the screen shown last.
    bool IsBackButton() const { return backButton; }
    void SetBackButton(bool value) { backButton = value; }

    // The digit key (1 to 9) that presses the button as a tap would, 0 for none.
    int Shortcut() const { return shortcut; }
    void SetShortcut(int digit) { shortcut = digit; }

    // Played when a tap clicks the button; none when empty.
    const std::string& ClickSound() const { return clickSound; }
    void SetClickSound(std::string value) { clickSound = std::move(value); }

    // Interactable, active, on a shown element, under no canvas group that refuses input.
    bool AcceptsInput() const;

    // A click as from a tap: nothing happens unless the button accepts input, or the click is forced.
    void Click(bool forced = false);

private:
    bool interactable = true;
    bool shownDisabled = false;
    bool backButton = false;
    int shortcut = 0;
    double pressedAt = -1.0;
    std::string clickSound;
};

} // namespace zeroin::platform
