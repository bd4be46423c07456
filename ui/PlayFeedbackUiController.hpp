#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameData.hpp"
#include "platform/engine/Subscription.hpp"
#include "platform/ui/UiTypes.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace zeroin::platform {
template <typename T> class SceneFields;
class CanvasGroup;
class RectTransform;
class Text;
class UiElement;
class UiImage;
} // namespace zeroin::platform

namespace zeroin {

// What a play shows of its outcomes, drawn over the play without holding it up: an overshoot's negative
// remainder in red on the target plate, shaking and fading while the next set deals; points rising from a
// completed set; a lost life on the heart; the target's caption once the remainder is shown; and the
// clock in red while time is running out. When an overshoot ends the play, the results screen waits until
// the remainder has been read, and nothing of the play is drawn over the results. With reduced motion
// nothing shakes, rises or fades: each overlay stands still for its time and then goes at once. A
// completed set and a lost life also buzz the phone, unless the sound is off.
class PlayFeedbackUiController : public CustomMonoBehaviour {
public:
    // Every frame while an overlay moves; with reduced motion, when the one that stands still goes.
    double NextChangeIn() const override;

    // What the layout gives it, by field name.
    static const platform::SceneFields<PlayFeedbackUiController>& Fields();

    static constexpr double OvershootSeconds = 0.8;
    static constexpr double ShakeSeconds = 0.4;
    static constexpr double PopSeconds = 0.8;
    static constexpr double LifeLostSeconds = 0.9;
    // How long the remainder of the overshoot that ended a play stands before the results appear.
    static constexpr double ReadSeconds = 0.8;
    // Milliseconds on, off, on: a short tap for a set, a longer double buzz for a life.
    static constexpr std::array<std::int32_t, 1> SetCompletedBuzz{30};
    static constexpr std::array<std::int32_t, 3> LifeLostBuzz{90, 60, 90};

    // Overlays: each a group that is faded, moved from where it was authored.
    platform::CanvasGroup* overshootGroup = nullptr;
    platform::Text* overshootText = nullptr;
    platform::CanvasGroup* pointsGroup = nullptr;
    platform::Text* pointsText = nullptr;
    platform::CanvasGroup* lifeLostGroup = nullptr;
    // On the play area itself.
    platform::UiImage* lifeIcon = nullptr;
    platform::Text* targetCaption = nullptr;
    platform::Text* timerText = nullptr;
    platform::UiImage* timerRing = nullptr;
    // Held back while the last overshoot reads; the overlays are not drawn while it shows.
    platform::UiElement* resultsScreen = nullptr;
    platform::Color runningOutColor{1.0F, 0.36F, 0.42F, 1.0F};

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    struct Overlay {
        platform::CanvasGroup* group = nullptr;
        platform::RectTransform* rect = nullptr;
        platform::Rect authored;
        double startedAt = -1.0;

        void Bind(platform::CanvasGroup* overlay);
        // Seconds since it started, or below 0 when it is not playing.
        double Age(double now, double length) const;
    };

    void OnGameStateSet(GameStateType state);
    void OnTargetNumberSet(std::int32_t target);
    void OnInputNumbersSet(const NumberArray& inputNumbers);
    void AnimateOvershoot(double now);
    void AnimatePoints(double now);
    void AnimateLifeLost(double now);
    void ShowTimer();
    void Buzz(std::span<const std::int32_t> pattern) const;
    // How much of an overlay is left at that age: a fade, or with reduced motion all until the end.
    float Fade(double age, double length, double holdFraction) const;

    Overlay overshoot;
    Overlay points;
    Overlay lifeLost;
    platform::Color lifeIconColor;
    platform::Color timerTextColor;
    platform::Color timerRingColor;
    std::int32_t dealtTarget = 0;
    std::int32_t lastScore = 0;
    std::int32_t lastLives = 0;
    bool started = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
