#include "ui/ResultsUiController.hpp"

#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/contracts/AAdsScriptable.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "modes/BoosterData.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"

#include <cstdint>

namespace zeroin {

namespace {
using StateHandler = Handler<GameStateType>;
using ModeHandler = Handler<AGameModeScriptable*>;

void Play(const char* sound) {
    platform::EngineContext::Current().RunningEngine().GetAudio().Play(sound);
}
} // namespace

void ResultsUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        StateHandler::Of<&ResultsUiController::OnGameStateSet>(this)));
    subscriptions.Add(Game->GameMode.OnValueSet.SubscribeScoped(
        ModeHandler::Of<&ResultsUiController::OnGameModeSet>(this)));
    // A second enable must not leave the screen twice per tap.
    if (!backConnected) {
        backConnected = true;
        backToGameButton->OnClick.AddListener(
            [this] { Game->GameState.SetValue(GameStateType::SplashScreen); });
    }
}

// The back button's listener stays connected through a disable, which is why backConnected is not
// reset here.
void ResultsUiController::OnDisable() {
    subscriptions.Clear();
}

// Fills the rows from the mode already set, since the subscription only reports later changes.
void ResultsUiController::Start() {
    ResetBoostersUi(Game->GameMode.Value()->AvailableBoosters);
}

void ResultsUiController::OnGameModeSet(AGameModeScriptable* gameMode) {
    ResetBoostersUi(gameMode->AvailableBoosters);
}

void ResultsUiController::ResetBoostersUi(const std::vector<BoosterData*>& boosters) {
    for (std::size_t i = 0; i < boosters.size(); ++i) {
        // The mode may list at most as many boosters as the layout has rows; at() throws beyond
        // that.
        auto& row = boosterUis.at(i);
        BoosterData* booster = boosters[i];
        row.BoosterUiContainer->SetActive(true);
        row.NameText->SetText(booster->Name());
        row.PriceText->SetText(std::to_string(booster->Price));
        if (row.DescriptionText != nullptr) {
            row.DescriptionText->SetText(booster->Description);
        }
        // Rows are reused between modes, so the old listeners must go first, or one tap would also
        // buy the former mode's booster.
        row.BuyButton->OnClick.RemoveAllListeners();
        row.BuyButton->OnClick.AddListener([this, booster] { Buy(booster); });
        row.WatchButton->OnClick.RemoveAllListeners();
        row.WatchButton->OnClick.AddListener([this, booster] { Watch(booster); });
    }
    // With 3 boosters and 5 rows, the last two are hidden here, and Update leaves them so because
    // it only walks the mode's boosters.
    for (std::size_t i = boosters.size(); i < boosterUis.size(); ++i) {
        boosterUis[i].BoosterUiContainer->SetActive(false);
    }
}

void ResultsUiController::Buy(BoosterData* booster) {
    // Update disables the button by the exact opposite of this test, so change the two together.
    if (Game->AccumulatedScore > booster->Price) {
        Game->GameMode.Value()->AddBoosters(booster);
        Game->AccumulatedScore -= booster->Price;
        Play("BuySuccess");
    } else {
        Play("BuyFailed");
    }
}

void ResultsUiController::Watch(BoosterData* booster) {
    // The callback uses this and booster when the ad reports its result, so both must live until
    // then. Only a finished video earns the booster.
    Ads->Show([this, booster](AdResult result) {
        if (result != AdResult::Finished) {
            return;
        }
        Game->GameMode.Value()->AddBoosters(booster);
        // With AdsCurrencyCountPerEnabled 2 and LoseCountToEnableAds 3, the second finished video
        // closes the offer and refills both counters; the third results screen after that opens it
        // again.
        if (Settings->RuntimeLoseCountToEnableAds <= 0) {
            --Settings->RuntimeAdsCurrencyCount;
            if (Settings->RuntimeAdsCurrencyCount <= 0) {
                Settings->RuntimeAdsCurrencyCount = Settings->AdsCurrencyCountPerEnabled;
                Settings->RuntimeLoseCountToEnableAds = Settings->LoseCountToEnableAds;
            }
        }
        Play("BuySuccess");
    });
}

void ResultsUiController::OnGameStateSet(GameStateType gameState) {
    // Stops at 0, the value at which Update shows the watch buttons.
    if (gameState == GameStateType::Results && Settings->RuntimeLoseCountToEnableAds > 0) {
        --Settings->RuntimeLoseCountToEnableAds;
    }
}

void ResultsUiController::Update() {
    const auto* mode = Game->GameMode.Value();
    appliedBoostersCountText->SetText(std::to_string(mode->BoostersInEffectCount()));
    maxBoostersText->SetText(std::to_string(Settings->MaxBoostersPerGame));
    const bool rowsOpen = mode->BoostersInEffectCount() < Settings->MaxBoostersPerGame;
    const bool offerOpen = Settings->RuntimeLoseCountToEnableAds <= 0;
    for (std::size_t i = 0; i < mode->AvailableBoosters.size(); ++i) {
        auto& row = boosterUis.at(i);
        row.BoosterUiContainer->SetActive(rowsOpen);
        row.WatchButton->Owner().SetActive(offerOpen);
        // A purchase the points do not cover is refused: its button says so, and why, before the tap.
        const std::int32_t price = mode->AvailableBoosters[i]->Price;
        const bool unaffordable = Game->AccumulatedScore <= price;
        row.BuyButton->SetShownDisabled(unaffordable);
        if (row.BuyLabelText != nullptr) {
            // Equal is not enough: one point more than the price is needed.
            row.BuyLabelText->SetText(
                unaffordable ? platform::Strings::Format("NEED {0}",
                                                         {std::to_string(price + 1 - Game->AccumulatedScore)})
                             : "BUY");
        }
    }
}

namespace {

// One row of the booster shop.
const platform::SceneFields<ResultsUiController::BoosterUi>& BoosterRowFields() {
    using R = ResultsUiController::BoosterUi;
    static const platform::SceneFields<R> fields{
        platform::Ref("BoosterUiContainer", &R::BoosterUiContainer),
        platform::Ref("NameText", &R::NameText),
        platform::Ref("PriceText", &R::PriceText),
        platform::Ref("BuyButton", &R::BuyButton),
        platform::Ref("WatchButton", &R::WatchButton),
        platform::Optional(platform::Ref("DescriptionText", &R::DescriptionText)),
        platform::Optional(platform::Ref("BuyLabelText", &R::BuyLabelText))};
    return fields;
}

} // namespace

const platform::SceneFields<ResultsUiController>& ResultsUiController::Fields() {
    using C = ResultsUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("backToGameButton", &C::backToGameButton),
        platform::Ref("appliedBoostersCountText", &C::appliedBoostersCountText),
        platform::Ref("maxBoostersText", &C::maxBoostersText),
        platform::Records("boosterUis", &C::boosterUis, BoosterRowFields()),
    };
    return fields;
}

} // namespace zeroin
