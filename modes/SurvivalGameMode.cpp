/*
 * Completes a set as the classic rules do, but also sets the timer back to PlayTimeLength; other
 * targets go to the classic handler.
 */
#include "modes/SurvivalGameMode.hpp"

#include "core/GameData.hpp"

namespace zeroin {

void SurvivalGameMode::OnTargetNumberSet(std::int32_t target) {
    if (target != 0) {
        ClassicGameMode::OnTargetNumberSet(target);
        return;
    }
    Game->Score += ScoreEachSet;
    Game->AccumulatedScore += ScoreEachSet;
    Game->TimerValue = PlayTimeLength;
    RaiseHiScore();
    DealNextSet();
}

} // namespace zeroin
