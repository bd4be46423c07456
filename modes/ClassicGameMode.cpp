/*
 * Runs a timed play by reacting to two monitored values, the game state and the target number, and
 * by counting the timer down in Update. Entering the menu prepares a play, and entering the game
 * spends the boosters applied to it. A target of zero scores and a negative one costs a life;
 * unless that was the last life, the next set is dealt a frame later. Init subscribes the handlers
 * and DeInit drops them, so a deselected mode stops reacting.
 */
#include "modes/ClassicGameMode.hpp"

#include "core/ActionQueue.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"

#include <memory>
#include <string>

namespace zeroin {

void ClassicGameMode::Load(const platform::AuthoredFields& fields) {
    GameModeScriptable::Load(fields);
    fields.Read("TargetNumberRangeMin", TargetNumberRangeMin);
    fields.Read("TargetNumberRangeMax", TargetNumberRangeMax);
    fields.Read("InputNumbersDivideCount", InputNumbersDivideCount);
    fields.Read("InputNumbersMaxNumber", InputNumbersMaxNumber);
    fields.Read("InputNumbersPercentRangeMin", InputNumbersPercentRangeMin);
    fields.Read("InputNumbersPercentRangeMax", InputNumbersPercentRangeMax);
    // This comes after the reads because it compares the loaded fields with each other.
    RefuseSettingsOutsideTheGenerator(fields);
}

void ClassicGameMode::RefuseSettingsOutsideTheGenerator(const platform::AuthoredFields& fields) const {
    if (InputNumbersDivideCount < 1) {
        fields.Fail("InputNumbersDivideCount",
                    "must be at least 1, is " + std::to_string(InputNumbersDivideCount));
    }
    if (InputNumbersMaxNumber < InputNumbersDivideCount) {
        fields.Fail("InputNumbersMaxNumber", "must be at least InputNumbersDivideCount (" +
                                                 std::to_string(InputNumbersDivideCount) + "), is " +
                                                 std::to_string(InputNumbersMaxNumber));
    }
    // GenerateRandomNumbers throws for a target below 2, so a smaller minimum is refused here
    // rather than in the middle of a play.
    if (TargetNumberRangeMin < 2) {
        fields.Fail("TargetNumberRangeMin", "must be at least 2, is " + std::to_string(TargetNumberRangeMin));
    }
    // The integer Range excludes its upper bound, so equal bounds would leave nothing to draw. The
    // defaults 5 and 20 give targets from 5 to 19.
    if (TargetNumberRangeMax <= TargetNumberRangeMin) {
        fields.Fail("TargetNumberRangeMax", "must be above TargetNumberRangeMin (" +
                                                std::to_string(TargetNumberRangeMin) + "), is " +
                                                std::to_string(TargetNumberRangeMax));
    }
    if (InputNumbersPercentRangeMin > InputNumbersPercentRangeMax) {
        fields.Fail("InputNumbersPercentRangeMax", "must not be below InputNumbersPercentRangeMin");
    }
}

void ClassicGameMode::Init() {
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        Handler<GameStateType>::Of<&ClassicGameMode::OnGameStateSet>(this)));
    subscriptions.Add(Game->TargetNumber.OnValueSet.SubscribeScoped(
        Handler<std::int32_t>::Of<&ClassicGameMode::OnTargetNumberSet>(this)));
}

void ClassicGameMode::DeInit() {
    subscriptions.Clear();
}

void ClassicGameMode::Start() {
    FullReset();
}

// ApplyBoosters has to follow ResetPlayStats, because it adds to the timer, score and lives set
// there: a booster with a Timer of 10 turns 60 seconds into 70. In the other order the reset would
// wipe that out.
void ClassicGameMode::FullReset() {
    ResetPlayStats();
    ResetPlay();
    ApplyBoosters();
}

// With one life the first overshoot ends the play, unless a booster has added more.
// AccumulatedScore is left alone, so preparing a play does not clear it.
void ClassicGameMode::ResetPlayStats() {
    Game->Score = 0;
    Game->LifeCount = 1;
    Game->IsBeatHiScoreInCurrentGame = false;
    Game->IsRunningOutOfTime = false;
    Game->TimerValue = PlayTimeLength;
}

void ClassicGameMode::ResetPlay() {
    const int target =
        platform::EngineContext::Current().RandomSource().Range(TargetNumberRangeMin, TargetNumberRangeMax);
    GameModeScriptable::ResetPlay(target, InputNumbersDivideCount, InputNumbersMaxNumber,
                                  InputNumbersPercentRangeMin, InputNumbersPercentRangeMax);
}

void ClassicGameMode::Play(const char* sound) {
    platform::EngineContext::Current().RunningEngine().GetAudio().Play(sound);
}

void ClassicGameMode::OnGameStateSet(GameStateType state) {
    switch (state) {
    case GameStateType::GameMenu:
        FullReset();
        break;
    case GameStateType::Game:
        // After this a return to the menu no longer reapplies these boosters.
        SpendAppliedBoosters();
        Play("PlayButtonClick");
        break;
    case GameStateType::Results:
        Play("GameOver");
        break;
    case GameStateType::SplashScreen: {
        auto queue = std::make_shared<ActionQueue>("ClassicGameMode: SplashScreen", true);
        queue->AddAction(platform::WaitInstruction{platform::WaitSeconds{Settings->SplashScreenShowLength}});
        // The action captures the Game pointer rather than this, so it does not need the mode
        // itself when the wait ends.
        queue->AddAction([game = Game] { game->GameState.SetValue(GameStateType::GameMenu); });
        queue->Start();
        break;
    }
    default:
        break;
    }
}

void ClassicGameMode::DealNextSet() {
    // ResetPlay sets TargetNumber, and this method is called from the handler of that same value.
    // Waiting a frame keeps the new deal from nesting inside the notification.
    ActionTemplates::RunActionNextFrame("ClassicGameMode: ResetPlay", [this] { ResetPlay(); });
    Play("SetSuccess");
}

// The hi-score follows the score upwards with each set that beats it, but the sound plays once per
// play, until ResetPlayStats clears the flag. Equalling the hi-score does not count.
void ClassicGameMode::RaiseHiScore() {
    if (HiScore < Game->Score) {
        HiScore = Game->Score;
        if (!Game->IsBeatHiScoreInCurrentGame) {
            Play("BeatHiScore");
            Game->IsBeatHiScoreInCurrentGame = true;
        }
    }
}

// A positive value, including a freshly dealt target, leaves the set open. Below zero the set is
// overshot, by however much, and costs one life; exactly zero completes it.
void ClassicGameMode::OnTargetNumberSet(std::int32_t target) {
    if (target > 0) {
        return;
    }
    if (target < 0) {
        Game->LifeCount -= 1;
        if (Game->LifeCount <= 0) {
            Game->GameState.SetValue(GameStateType::Results);
            // Again on top of the Results handler's: a play lost on a life ends on the louder, doubled sound.
            Play("GameOver");
        } else {
            DealNextSet();
        }
        return;
    }
    Game->Score += ScoreEachSet;
    Game->AccumulatedScore += ScoreEachSet;
    // This compares against Game->Score, so it has to follow the addition above.
    RaiseHiScore();
    DealNextSet();
}

void ClassicGameMode::Update() {
    if (Game->GameState.Value() != GameStateType::Game) {
        return;
    }
    if (Game->TimerValue > 0.0F) {
        Game->TimerValue -= platform::EngineContext::Current().RunningEngine().DeltaTime();
    }
    // With the defaults this is reached when 10 of the 60 seconds are left.
    if (Game->TimerValue <= TimeBombStartTime && !Game->IsRunningOutOfTime) {
        Game->IsRunningOutOfTime = true;
    }
    // A timer that lands exactly on zero ends the play too, rather than leaving it without a clock.
    if (Game->TimerValue <= 0.0F) {
        // Leaving the Game state also stops the countdown, as the check at the top returns on
        // later frames.
        Game->GameState.SetValue(GameStateType::Results);
    }
}

} // namespace zeroin
