#include "ui/PlayFeedbackUiController.hpp"

#include "core/SettingsData.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace zeroin {

namespace {
using StateHandler = Handler<GameStateType>;
using TargetHandler = Handler<std::int32_t>;
using NumbersHandler = Handler<NumberArray>;

// Distances are in the units of the overlay's local rect, where y grows downwards: the rise is
// subtracted and the drop added.
constexpr float ShakeAmplitude = 7.0F;
constexpr float ShakeCyclesPerSecond = 14.0F;
constexpr float PopRise = 40.0F;
constexpr float LifeLostDrop = 18.0F;

double Now() {
    return platform::EngineContext::Current().RunningEngine().Time();
}

// Fully there for the first part, then fading out to the end.
float FadeOut(double age, double length, double holdFraction) {
    const double hold = length * holdFraction;
    if (age <= hold) {
        return 1.0F;
    }
    // With length 0.8 and holdFraction 0.6 the hold ends at 0.48; at age 0.64 half of the
    // remaining 0.32 has passed, so the alpha is 0.5.
    return static_cast<float>(std::clamp(1.0 - (age - hold) / (length - hold), 0.0, 1.0));
}

// Works on a copy, so the authored rect stays the fixed origin of every frame's offset.
platform::Rect Moved(platform::Rect rect, float dx, float dy) {
    rect.x += dx;
    rect.y += dy;
    return rect;
}
} // namespace

// The overlay must exist and its owner must carry a RectTransform, as both are dereferenced here.
// Call it before anything moves the overlay, or the moved place is taken for the authored one.
void PlayFeedbackUiController::Overlay::Bind(platform::CanvasGroup* overlay) {
    group = overlay;
    rect = overlay->Owner().GetComponent<platform::RectTransform>();
    authored = rect->Local();
    group->SetAlpha(0.0F);
}

double PlayFeedbackUiController::Overlay::Age(double now, double length) const {
    // Started at 10.0 with a length of 0.8, it gives 0.5 at 10.5 and -1 at 10.9; an overlay that
    // never started keeps its negative startedAt.
    if (startedAt < 0.0 || now - startedAt > length) {
        return -1.0;
    }
    return now - startedAt;
}

void PlayFeedbackUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        StateHandler::Of<&PlayFeedbackUiController::OnGameStateSet>(this)));
    subscriptions.Add(Game->TargetNumber.OnValueSet.SubscribeScoped(
        TargetHandler::Of<&PlayFeedbackUiController::OnTargetNumberSet>(this)));
    subscriptions.Add(Game->InputNumbers.OnValueSet.SubscribeScoped(
        NumbersHandler::Of<&PlayFeedbackUiController::OnInputNumbersSet>(this)));
}

void PlayFeedbackUiController::OnDisable() {
    subscriptions.Clear();
}

// The baselines are taken from the current values, so that a score or life count that already
// stands is not shown as a gain or a loss.
void PlayFeedbackUiController::Start() {
    overshoot.Bind(overshootGroup);
    points.Bind(pointsGroup);
    lifeLost.Bind(lifeLostGroup);
    lifeIconColor = lifeIcon->GetColor();
    timerTextColor = timerText->GetColor();
    timerRingColor = timerRing->GetColor();
    dealtTarget = Game->TargetNumber.Value();
    lastScore = Game->Score;
    lastLives = Game->LifeCount;
    started = true;
}

void PlayFeedbackUiController::OnGameStateSet(GameStateType state) {
    // The target is assigned before the mode ends the play in its handler, so a negative one here is the
    // overshoot that ended it; its results wait while the remainder reads on the plate.
    if (state == GameStateType::Results && Game->TargetNumber.Value() < 0) {
        resultsScreen->HoldShowUntil(Now() + ReadSeconds);
    }
}

void PlayFeedbackUiController::OnTargetNumberSet(std::int32_t target) {
    // Before Start the dealt target is not known yet, so the caption is left alone. After a deal
    // of 12, a tap on 5 sets 7 and the caption turns to LEFT; a tap on 9 then sets -2, which
    // starts the overshoot.
    if (started) {
        targetCaption->SetText(target == dealtTarget ? "TARGET" : "LEFT");
    }
    if (target < 0) {
        overshootText->SetText(std::to_string(target));
        overshoot.startedAt = Now();
    }
}

void PlayFeedbackUiController::OnInputNumbersSet(const NumberArray& /*inputNumbers*/) {
    // The target of a deal is assigned before its numbers.
    dealtTarget = Game->TargetNumber.Value();
    targetCaption->SetText("TARGET");
}

void PlayFeedbackUiController::Update() {
    const double now = Now();
    const bool playing =
        Game->GameState.Value() == GameStateType::Game || Game->GameState.Value() == GameStateType::Results;
    if (Game->Score > lastScore && playing) {
        pointsText->SetText("+" + std::to_string(Game->Score - lastScore));
        points.startedAt = now;
        Buzz(SetCompletedBuzz);
    }
    if (Game->LifeCount < lastLives && playing) {
        lifeLost.startedAt = now;
        Buzz(LifeLostBuzz);
    }
    lastScore = Game->Score;
    lastLives = Game->LifeCount;
    AnimateOvershoot(now);
    AnimatePoints(now);
    AnimateLifeLost(now);
    if (resultsScreen->Presence() > 0.0F) {
        overshoot.group->SetAlpha(0.0F);
        points.group->SetAlpha(0.0F);
        lifeLost.group->SetAlpha(0.0F);
    }
    ShowTimer();
}

double PlayFeedbackUiController::NextChangeIn() const {
    const double now = Now();
    double due = NoChangeDue;
    const std::array<std::pair<const Overlay*, double>, 3> overlays{
        {{&overshoot, OvershootSeconds}, {&points, PopSeconds}, {&lifeLost, LifeLostSeconds}}};
    for (const auto& [overlay, length] : overlays) {
        if (overlay->Age(now, length) >= 0.0) {
            due = std::min(due, Settings->IsReducedMotion.Value() ? overlay->startedAt + length - now : 0.0);
        }
    }
    return due;
}

void PlayFeedbackUiController::AnimateOvershoot(double now) {
    const double age = overshoot.Age(now, OvershootSeconds);
    if (age < 0.0) {
        overshoot.group->SetAlpha(0.0F);
        return;
    }
    // A shake that dies down, then a fade.
    const double shakeLeft =
        Settings->IsReducedMotion.Value() ? 0.0 : std::max(0.0, 1.0 - age / ShakeSeconds);
    const auto dx = static_cast<float>(ShakeAmplitude * shakeLeft *
                                       std::sin(2.0 * std::numbers::pi * ShakeCyclesPerSecond * age));
    overshoot.rect->SetLocal(Moved(overshoot.authored, dx, 0.0F));
    // The one that ended the play stands until the results take over.
    const bool ended = Game->GameState.Value() == GameStateType::Results;
    overshoot.group->SetAlpha(ended ? 1.0F : Fade(age, OvershootSeconds, 0.6));
}

void PlayFeedbackUiController::AnimatePoints(double now) {
    const double age = points.Age(now, PopSeconds);
    if (age < 0.0) {
        points.group->SetAlpha(0.0F);
        return;
    }
    const auto t = Settings->IsReducedMotion.Value() ? 0.0F : static_cast<float>(age / PopSeconds);
    // Eased out: it jumps up and settles.
    const float rise = PopRise * (1.0F - (1.0F - t) * (1.0F - t));
    points.rect->SetLocal(Moved(points.authored, 0.0F, -rise));
    points.group->SetAlpha(Fade(age, PopSeconds, 0.5));
}

void PlayFeedbackUiController::AnimateLifeLost(double now) {
    const double age = lifeLost.Age(now, LifeLostSeconds);
    if (age < 0.0) {
        lifeLost.group->SetAlpha(0.0F);
        lifeIcon->SetColor(lifeIconColor);
        return;
    }
    const auto t = Settings->IsReducedMotion.Value() ? 0.0F : static_cast<float>(age / LifeLostSeconds);
    lifeLost.rect->SetLocal(Moved(lifeLost.authored, 0.0F, LifeLostDrop * t));
    lifeLost.group->SetAlpha(Fade(age, LifeLostSeconds, 0.5));
    // The heart flushes red and settles back to its colour; with reduced motion it stays red, then cuts.
    const float red = 1.0F - t;
    lifeIcon->SetColor({lifeIconColor.r + (runningOutColor.r - lifeIconColor.r) * red,
                        lifeIconColor.g + (runningOutColor.g - lifeIconColor.g) * red,
                        lifeIconColor.b + (runningOutColor.b - lifeIconColor.b) * red, lifeIconColor.a});
}

float PlayFeedbackUiController::Fade(double age, double length, double holdFraction) const {
    return Settings->IsReducedMotion.Value() ? 1.0F : FadeOut(age, length, holdFraction);
}

void PlayFeedbackUiController::Buzz(std::span<const std::int32_t> pattern) const {
    if (Settings->IsAudioOn.Value()) {
        platform::EngineContext::Current().RunningEngine().GetApplication().GetHaptics().Vibrate(pattern);
    }
}

void PlayFeedbackUiController::ShowTimer() {
    // The mode keeps its warning flag up until the next play, also after a survival refill: the clock is
    // red only while the time left is within the warning time too.
    const auto* mode = Game->GameMode.Value();
    // With a TimeBombStartTime of 10, a refill from 4 to 12 turns the clock back to its own colour
    // although the flag is still up. Without a mode the flag alone decides.
    const bool late =
        Game->IsRunningOutOfTime && (mode == nullptr || Game->TimerValue <= mode->TimeBombStartTime);
    timerText->SetColor(late ? runningOutColor : timerTextColor);
    timerRing->SetColor(
        late ? platform::Color{runningOutColor.r, runningOutColor.g, runningOutColor.b, timerRingColor.a}
             : timerRingColor);
}

const platform::SceneFields<PlayFeedbackUiController>& PlayFeedbackUiController::Fields() {
    using C = PlayFeedbackUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("overshootGroup", &C::overshootGroup),
        platform::Ref("overshootText", &C::overshootText),
        platform::Ref("pointsGroup", &C::pointsGroup),
        platform::Ref("pointsText", &C::pointsText),
        platform::Ref("lifeLostGroup", &C::lifeLostGroup),
        platform::Ref("lifeIcon", &C::lifeIcon),
        platform::Ref("targetCaption", &C::targetCaption),
        platform::Ref("timerText", &C::timerText),
        platform::Ref("timerRing", &C::timerRing),
        platform::Ref("resultsScreen", &C::resultsScreen),
    };
    return fields;
}

} // namespace zeroin
