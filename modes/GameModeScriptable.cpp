#include "modes/GameModeScriptable.hpp"

#include "core/GameData.hpp"
#include "modes/BoosterData.hpp"
#include "modes/Utilities.hpp"

#include <memory>

namespace zeroin {

void GameModeScriptable::Load(const platform::AuthoredFields& fields) {
    AGameModeScriptable::Load(fields);
    fields.Read("ScoreEachSet", ScoreEachSet);
    fields.Read("PlayTimeLength", PlayTimeLength);
    fields.Read("TimeBombStartTime", TimeBombStartTime);
    fields.Read("LeaderboardCode", LeaderboardCode);
    fields.Read("LeaderboardEventCode", LeaderboardEventCode);
    fields.ReadReferences("AvailableBoosters", AvailableBoosters);
}

void GameModeScriptable::ResetPlay(std::int32_t target, std::int32_t divideCount, std::int32_t maxNumbers,
                                   float minPercent, float maxPercent) {
    Game->TargetNumber.SetValue(target);
    auto numbers = std::make_shared<std::vector<std::int32_t>>(Utilities::GenerateRandomNumbers(
        Game->TargetNumber.Value(), divideCount, maxNumbers, minPercent, maxPercent));
    Game->InputNumbers.SetValue(numbers);
    // After the subscribers have taken the values they show: the play area has laid its tiles out from the
    // same array, so the tiles stay as they are and only the array's order changes.
    Utilities::Shuffle(*numbers);
}

void GameModeScriptable::ApplyBoosters() {
    boostersAppliedToNextPlay.insert(boostersAppliedToNextPlay.end(), boostersInEffect.begin(),
                                     boostersInEffect.end());
    boostersInEffect.clear();
    for (const auto* booster : boostersAppliedToNextPlay) {
        Game->TimerValue += booster->Timer;
        Game->Score += booster->Score;
        Game->LifeCount += booster->LifeCount;
    }
}

} // namespace zeroin
