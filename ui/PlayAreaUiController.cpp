#include "ui/PlayAreaUiController.hpp"

#include "core/SettingsData.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zeroin {

namespace {
using StateHandler = Handler<GameStateType>;
using TargetHandler = Handler<std::int32_t>;
using NumbersHandler = Handler<NumberArray>;

// At least two digits, the sign in front.
std::string TwoDigits(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%02lld", value < 0 ? "-" : "", value < 0 ? -value : value);
    return text;
}
} // namespace

std::string PlayAreaUiController::FormatTimer(float seconds) {
    // The default rounding mode rounds halves to even.
    const auto millis = static_cast<long long>(std::nearbyint(static_cast<double>(seconds) * 1000.0));
    const long long wholeSeconds = millis / 1000;
    return TwoDigits((wholeSeconds / 60) % 60) + ":" + TwoDigits(wholeSeconds % 60);
}

void PlayAreaUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        StateHandler::Of<&PlayAreaUiController::OnGameStateSet>(this)));
    subscriptions.Add(Game->TargetNumber.OnValueSet.SubscribeScoped(
        TargetHandler::Of<&PlayAreaUiController::OnTargetNumberSet>(this)));
    subscriptions.Add(Game->InputNumbers.OnValueSet.SubscribeScoped(
        NumbersHandler::Of<&PlayAreaUiController::OnInputNumbersSet>(this)));
    // A second enable must not switch the mode twice per tap.
    if (!modeChangerConnected) {
        modeChangerConnected = true;
        modeChangerButton.Button->OnClick.AddListener([this] { ChangeMode(); });
    }
    // Without a pointer the tiles are pressed by their place in the row: 1 is the first tile.
    for (std::size_t i = 0; i < inputRectangles.size() && i < 9; ++i) {
        if (inputRectangles[i].Button != nullptr) {
            inputRectangles[i].Button->SetShortcut(static_cast<int>(i) + 1);
        }
    }
}

void PlayAreaUiController::OnDisable() {
    subscriptions.Clear();
}

void PlayAreaUiController::OnGameStateSet(GameStateType state) {
    const bool tilesOpen = state == GameStateType::GameMenu || state == GameStateType::Game;
    for (const auto& tile : inputRectangles) {
        tile.Button->SetInteractable(tilesOpen);
    }
    modeChangerButton.Button->SetInteractable(state == GameStateType::GameMenu);
}

void PlayAreaUiController::OnTargetNumberSet(std::int32_t target) {
    aimRectangle.NumberValueText->SetText(std::to_string(target));
    if (target == 0) {
        aimRectangle.Button->Click(false);
    }
}

void PlayAreaUiController::OnInputNumbersSet(const NumberArray& inputNumbers) {
    // In the order the mode gives them: the rules have already shuffled the solution in among the decoys.
    const auto& numbers = *inputNumbers;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // FIXME: a mode that deals more numbers than the layout has tiles fails here on every deal; nothing
        // at load compares the mode's InputNumbersMaxNumber with the tiles of the screen.
        auto& tile = inputRectangles.at(i);
        tile.RectangleUi->Show(false);
        tile.NumberValueText->SetText(std::to_string(numbers[i]));
        tile.Button->OnClick.RemoveAllListeners();
        tile.Button->OnClick.AddListener([this, &tile, i] { OnTileTapped(tile, i); });
    }
    // A mode without a play (the daily challenge without the day's seed) deals no tiles at all.
    for (std::size_t i = numbers.size(); i < inputRectangles.size(); ++i) {
        inputRectangles[i].RectangleUi->Hide(false);
        inputRectangles[i].Button->OnClick.RemoveAllListeners();
    }
}

void PlayAreaUiController::OnTileTapped(const PlayAreaUiRectangle& tile, std::size_t place) {
    // The mode plays the tap (the first one starts the play) and says whether the play took it.
    auto* mode = Game->GameMode.Value();
    if (mode == nullptr || !mode->TapTile(place)) {
        return;
    }
    tile.RectangleUi->Hide(false);
    tile.Button->OnClick.RemoveAllListeners();
    platform::EngineContext::Current().RunningEngine().GetAudio().Play("PlayRectangleClick");
}

void PlayAreaUiController::ChangeMode() {
    const auto& modes = Settings->GameModes;
    const auto at = std::find(modes.begin(), modes.end(), Game->GameMode.Value());
    const bool wraps = at == modes.end() || at + 1 == modes.end();
    Game->GameMode.SetValue(wraps ? modes.front() : *(at + 1));
}

void PlayAreaUiController::Update() {
    const auto* mode = Game->GameMode.Value();
    playAreaTexts.Score->SetText(std::to_string(Game->Score));
    playAreaTexts.HiScore->SetText(std::to_string(mode->HiScore));
    playAreaTexts.AccumulatedScore->SetText(std::to_string(Game->AccumulatedScore));
    playAreaTexts.LifeCount->SetText(std::to_string(Game->LifeCount));
    modeChangerButton.Text->SetText(mode->Name());
    if (!mode->CanPlay()) {
        // FIXME: the target's plate is the only text of the play area; the line needs a place of its own.
        aimRectangle.NumberValueText->SetText(
            platform::Strings::Translate("Sign in and connect to play the daily challenge."));
    }
    playAreaTexts.TimerValue->SetText(FormatTimer(Game->TimerValue));
    const float fill = mode->PlayTimeLength == 0.0F ? 0.0F : Game->TimerValue / mode->PlayTimeLength;
    radialTimerImage->SetFillAmount(std::clamp(fill, 0.0F, 1.0F));
}

namespace {

// The records nested in the play area's fields.
const platform::SceneFields<PlayAreaUiController::PlayAreaUiRectangle>& TileFields() {
    using R = PlayAreaUiController::PlayAreaUiRectangle;
    static const platform::SceneFields<R> fields{platform::Ref("RectangleUi", &R::RectangleUi),
                                                 platform::Ref("Button", &R::Button),
                                                 platform::Ref("NumberValueText", &R::NumberValueText)};
    return fields;
}

const platform::SceneFields<PlayAreaUiController::ModeChangerButton>& ModeChangerFields() {
    using R = PlayAreaUiController::ModeChangerButton;
    static const platform::SceneFields<R> fields{platform::Ref("Button", &R::Button),
                                                 platform::Ref("Text", &R::Text)};
    return fields;
}

const platform::SceneFields<PlayAreaUiController::PlayAreaTexts>& TextsFields() {
    using R = PlayAreaUiController::PlayAreaTexts;
    static const platform::SceneFields<R> fields{
        platform::Ref("Score", &R::Score), platform::Ref("HiScore", &R::HiScore),
        platform::Ref("AccumulatedScore", &R::AccumulatedScore), platform::Ref("LifeCount", &R::LifeCount),
        platform::Ref("TimerValue", &R::TimerValue)};
    return fields;
}

} // namespace

const platform::SceneFields<PlayAreaUiController>& PlayAreaUiController::Fields() {
    using C = PlayAreaUiController;
    static const platform::SceneFields<C> fields{
        platform::Records("inputRectangles", &C::inputRectangles, TileFields()),
        platform::Record("aimRectangle", &C::aimRectangle, TileFields()),
        platform::Ref("radialTimerImage", &C::radialTimerImage),
        platform::Record("modeChangerButton", &C::modeChangerButton, ModeChangerFields()),
        platform::Record("playAreaTexts", &C::playAreaTexts, TextsFields()),
    };
    return fields;
}

} // namespace zeroin
